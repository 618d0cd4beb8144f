// Assignments with channel suffixes, array reads and array-element
// assignments with constant and computed indexes: the translated text and
// the lanes the assembled code stores.

#include <array>
#include <string>

#include <gtest/gtest.h>

#include "tests/dspcode/DspTestUtil.h"

namespace {

using dsptest::DspRun;
using dsptest::From;
using dsptest::Translate;
using Floats = std::array<float, 4>;

// Checks assignments of the DSP language in two ways. The text tests translate a short source
// behind shared declarations, cut the result at a marker, compare it literally with the expected
// assembly and also require that it assembles. The run tests execute sources through DspRun and
// read the variables' lanes afterwards, which shows that the indexes and lane choices in that text
// have the intended effect. A variable has four lanes, and an array element is four lanes in a
// row, which is where the offsets in the expected code come from.
struct TextCase {
    const char* source;
    const char* code; // the text after the declaration statements
};

// The declarations come out as one statement per type.
const std::string kDeclarations = "float x, y, z, a[8], i; double d, e, g[4]; int n;";

// Comparing from the marker on skips the declarations, whose text varies with the constants a
// source needs, such as _F_1 for y += 1. Assembling the whole text catches code that reads as
// expected but uses an undeclared name or a malformed operand.
void ExpectCode(const TextCase& c, const std::string& marker)
{
    const std::string text = Translate(kDeclarations + c.source);
    EXPECT_EQ(From(text, marker), c.code) << c.source;
    EXPECT_TRUE(dsptest::Assembles(text)) << text;
}

TEST(DspAssignment, StoresWithAndWithoutChannels)
{
    EXPECT_EQ(Translate("streamin x; streamout y; y = x;"),
              "streamin x;\r\nstreamout y;\r\n\r\n// Assignment to 'y'\r\nmovaps xmm0,x;\r\nmovaps y,xmm0;\r\n");
    // The cases differ in how lanes are picked. A channel alone broadcasts: shufps with 85 (binary
    // 01010101) copies lane 1 to all four. A set stores only its lanes, one at a time, through
    // eax, which is saved around the moves. An operator's result sits in a register, so it goes to
    // _f_tmp or _d_tmp first, where single lanes can be addressed. Doubles take two registers,
    // lanes 0 and 1 in xmm0 and lanes 2 and 3 in xmm1. A set of all four lanes is a plain
    // assignment.
    const TextCase cases[] = {
        {"y(1) = x;", "\r\n// Broadcast assignment to float/int 'y'\r\nmovaps xmm0,x;\r\nshufps xmm0,xmm0,85; \r\n"
                      "movaps y,xmm0;\r\n"},
        {"y{0,2} = x;", "\r\n// Broadcast/Selective assignment to float/int 'y'\r\npush eax;\r\n"
                        "mov eax,x[0]; mov y[0],eax;\r\nmov eax,x[2]; mov y[2],eax;\r\npop eax;\r\n"},
        {"y{0,2} = x + z;",
         "\r\n// '+' Operator\r\nmovaps xmm0,x;\r\naddps xmm0,z;\r\n"
         "\r\n// Broadcast/Selective assignment to float/int 'y'\r\nmovaps _f_tmp,xmm0;\r\npush eax;\r\n"
         "mov eax,_f_tmp[0]; mov y[0],eax;\r\nmov eax,_f_tmp[2]; mov y[2],eax;\r\npop eax;\r\n"},
        // A set with a channel: that lane into the lanes listed.
        {"y{1,3}(2) = x;", "\r\n// Broadcast/Selective assignment to float/int 'y'\r\npush eax;\r\n"
                           "mov eax,x[2]; mov y[1],eax;\r\nmov eax,x[2]; mov y[3],eax;\r\npop eax;\r\n"},
        {"y{0,1,2,3} = x;", "\r\n// Assignment to 'y'\r\nmovaps xmm0,x;\r\nmovaps y,xmm0;\r\n"},
        {"d{1}(3) = e;", "\r\n// Broadcast/Selective assignment to double 'd'\r\ndfld e[3]; dfstp d[1];\r\n"},
        {"d(2) = e + e;", "\r\n// '+' Operator\r\nmovaps xmm0,e;\r\nmovaps xmm1,e[2];\r\naddpd xmm0,e;\r\n"
                          "addpd xmm1,e[2];\r\n\r\n// Broadcast/Selective assignment to double 'd'\r\n"
                          "movaps _d_tmp,xmm0;\r\nmovaps _d_tmp[2],xmm1;\r\n"
                          "dfld _d_tmp[2]; dfstp d[0];\r\ndfld _d_tmp[2]; dfstp d[1];\r\n"
                          "dfld _d_tmp[2]; dfstp d[2];\r\ndfld _d_tmp[2]; dfstp d[3];\r\n"},
        {"y += 1;", "\r\n// '+' Operator\r\nmovaps xmm0,y;\r\naddps xmm0,_F_1;\r\n"
                    "\r\n// Assignment to 'y'\r\nmovaps y,xmm0;\r\n"},
    };
    for (const TextCase& c : cases)
        ExpectCode(c, "\r\n//");
}

// A constant index leaves no clamping code behind: it is cut to a whole number and held within the
// array, and the offset is written into the operand.
TEST(DspAssignment, ConstantIndexesAreClampedWhileTranslating)
{
    const char* kCheck = "\r\n// Array index range check->optimized out\r\n";
    // Offsets count lanes, so element n starts at 4 * n: a[9] in an array of 8 becomes element 7
    // at a[28]. A selection on a read zeroes the lanes left out: _m_1100 keeps lanes 0 and 1, and
    // g[3]{1,2} loads g[13] into the upper half of a cleared xmm0 and g[14] into the lower half of
    // a cleared xmm1.
    const TextCase cases[] = {
        {"a[2] = x;", "\r\n// Assignment to 'a[2]'\r\nmovaps xmm0,x;\r\nmovaps a[8],xmm0;\r\n"},
        {"a[9] = x;", "\r\n// Assignment to 'a[7]'\r\nmovaps xmm0,x;\r\nmovaps a[28],xmm0;\r\n"},
        {"a[-1] = x;", "\r\n// Assignment to 'a'\r\nmovaps xmm0,x;\r\nmovaps a,xmm0;\r\n"},
        {"a[2.7] = x;", "\r\n// Assignment to 'a[2]'\r\nmovaps xmm0,x;\r\nmovaps a[8],xmm0;\r\n"},
        // A NaN index is element 0.
        {"a[0/0] = x;", "\r\n// Assignment to 'a'\r\nmovaps xmm0,x;\r\nmovaps a,xmm0;\r\n"},
        {"g[1] = d;", "\r\n// Assignment to 'g[1]'\r\nmovaps xmm0,d;\r\nmovaps xmm1,d[2];\r\nmovaps g[4],xmm0;\r\n"
                      "movaps g[6],xmm1;\r\n"},
        {"a[1] += x;", "movaps xmm0,a[4];\r\n\r\n// '+' Operator\r\naddps xmm0,x;\r\n"
                       "\r\n// Assignment to 'a[1]'\r\nmovaps a[4],xmm0;\r\n"},
        {"y = a[3];",
         "\r\n// Read from 'a[3]'\r\nmovaps xmm0,a[12];\r\n\r\n// Assignment to 'y'\r\nmovaps y,xmm0;\r\n"},
        {"y = a[3](1);",
         "\r\n// Read from 'a[3]' and deal with channel selection/broadcast of float/int\r\n"
         "movaps xmm0,a[12];\r\nshufps xmm0,xmm0,85; \r\n\r\n// Assignment to 'y'\r\nmovaps y,xmm0;\r\n"},
        {"y = a[3]{0,1};",
         "\r\n// Read from 'a[3]' and deal with channel selection/broadcast of float/int\r\n"
         "movaps xmm0,a[12];\r\nandps xmm0,_m_1100; \r\n\r\n// Assignment to 'y'\r\nmovaps y,xmm0;\r\n"},
        {"d = g[3]{1,2};", "\r\n// Read from 'g[3]' and deal with channel selection/broadcast of double \r\n"
                           "xorps xmm0,xmm0;\r\nmovhpd xmm0,g[13];\r\nxorps xmm1,xmm1;\r\nmovlpd xmm1,g[14];\r\n"
                           "\r\n// Assignment to 'd'\r\nmovaps d,xmm0;\r\nmovaps d[2],xmm1;\r\n"},
        {"e = g[2];", "\r\n// Read from 'g[2]'\r\nmovaps xmm0,g[8];\r\nmovaps xmm1,g[10];\r\n"
                      "\r\n// Assignment to 'e'\r\nmovaps e,xmm0;\r\nmovaps e[2],xmm1;\r\n"},
    };
    for (const TextCase& c : cases) {
        const std::string text = Translate(kDeclarations + c.source);
        // The note about the range check is expected in each case and serves as the marker too, so
        // the table holds only what follows it.
        EXPECT_EQ(From(text, kCheck), kCheck + std::string(c.code)) << c.source;
        EXPECT_TRUE(dsptest::Assembles(text)) << text;
    }
}

// Clamping comes before the conversion, because cvttps2dq turns a float too large for an int into
// a negative number. The upper limit is the last element, 7 for a[8]. maxps returns its second
// operand when the first is a NaN, so a NaN index becomes 0 as in the constant case. Truncation
// makes 1.9 element 1.
const std::string kClampI =
    "\r\n// Array index range check\r\nmovaps xmm0,i;\r\nmaxps xmm0,_F_0;\r\nminps xmm0,_F_7;\r\n"
    "cvttps2dq xmm0,xmm0;\r\n";

// With a computed index each lane may name a different element, so lane k of the result is lane k
// of the element that lane k of the index names. No single packed load can do this; the code moves
// the lanes one by one.
TEST(DspAssignment, ComputedIndexesGatherLaneByLane)
{
    // An element of four floats takes 16 bytes, so a shift by 4 bits turns an index into a byte
    // offset: 3 becomes 48. The offsets go to memory because eax is loaded from one lane at a
    // time.
    const std::string gather = "\r\n// Move array index to var\r\npslld xmm0,4;\r\nmovaps _i_tmp,xmm0;\r\n"
                               "\r\n// Read from Array 'a'\r\npush eax;\r\n";
    const TextCase cases[] = {
        {"y = a[i];", "mov eax,_i_tmp[0]; mov eax,a[eax]; mov __f_st1[0],eax;\r\n"
                      "mov eax,_i_tmp[1]; mov eax,a[eax+1]; mov __f_st1[1],eax;\r\n"
                      "mov eax,_i_tmp[2]; mov eax,a[eax+2]; mov __f_st1[2],eax;\r\n"
                      "mov eax,_i_tmp[3]; mov eax,a[eax+3]; mov __f_st1[3],eax;\r\npop eax;\r\n"
                      "\r\n// Assignment to 'y'\r\nmovaps xmm0,__f_st1;\r\nmovaps y,xmm0;\r\n"},
        // Only the lane the target takes.
        {"y(2) = a[i];", "mov eax,_i_tmp[2]; mov eax,a[eax+2]; mov __f_st1[2],eax;\r\npop eax;\r\n"
                         "\r\n// Broadcast assignment to float/int 'y'\r\nmovaps xmm0,__f_st1;\r\n"
                         "shufps xmm0,xmm0,170; \r\nmovaps y,xmm0;\r\n"},
        // Lanes outside the read's set become zero.
        {"y = a[i]{1};", "mov __f_st1[0],0;\r\nmov eax,_i_tmp[1]; mov eax,a[eax+1]; mov __f_st1[1],eax;\r\n"
                         "mov __f_st1[2],0;\r\nmov __f_st1[3],0;\r\npop eax;\r\n"
                         "\r\n// Assignment to 'y'\r\nmovaps xmm0,__f_st1;\r\nmovaps y,xmm0;\r\n"},
    };
    for (const TextCase& c : cases) {
        const std::string text = Translate(kDeclarations + c.source);
        EXPECT_EQ(From(text, "\r\n// Array index range check"), kClampI + gather + c.code) << c.source;
        EXPECT_TRUE(dsptest::Assembles(text)) << text;
    }
    // A double array: element offsets by 5 bits, zero lanes through fldz.
    const std::string doubles = Translate(kDeclarations + "e = g[i]{0,1,3};");
    // Four doubles take 32 bytes, hence 5 bits: index 2 becomes 64.
    EXPECT_NE(doubles.find("pslld xmm0,5;\r\n"), std::string::npos) << doubles;
    // The limit follows the array's size: g has 4 elements, so 3 is the last index.
    EXPECT_NE(doubles.find("minps xmm0,_F_3;"), std::string::npos) << doubles;
    EXPECT_NE(doubles.find("push eax;\r\nmov eax,_i_tmp[0]; dfld g[eax]; dfstp __d_st1[0];\r\n"
                           "mov eax,_i_tmp[1]; dfld g[eax+1]; dfstp __d_st1[1];\r\nfldz; dfstp __d_st1[2];\r\n"
                           "mov eax,_i_tmp[3]; dfld g[eax+3]; dfstp __d_st1[3];\r\npop eax;\r\n"),
              std::string::npos)
        << doubles;
    // An int index is converted to float before it is clamped.
    EXPECT_NE(Translate(kDeclarations + "y = a[n];")
                  .find("\r\n// Array index range check\r\n\r\n// -> Cast operand to float \r\ncvtdq2ps xmm0,n;\r\n"
                        "maxps xmm0,_F_0;\r\n"),
              std::string::npos);
}

// Writing mirrors reading: eax holds the element's offset and ecx carries the lane's value. Both
// are saved and restored in reverse order, so the stack is level again afterwards.
TEST(DspAssignment, ComputedIndexesScatterLaneByLane)
{
    // The offsets stay in _i_idx, apart from the _i_tmp used by reads. For a[i] += x they are
    // computed once: the old lanes are gathered into _f_a, the sum is formed in xmm1 and spilled
    // to _f_tmp, and the same offsets serve the store. In a[i]{1,2}(0) = x the set names the lanes
    // written and the channel the source lane, so x[0] goes to lanes 1 and 2.
    const TextCase cases[] = {
        {"a[i] = x;", "\r\n// Move array index to var\r\npslld xmm0,4;\r\nmovaps _i_idx,xmm0;\r\npush eax;\r\n"
                      "\r\n// Assign to Array 'a'\r\npush ecx;\r\n"
                      "mov eax,_i_idx[0]; mov ecx,x[0]; mov a[eax],ecx;\r\n"
                      "mov eax,_i_idx[1]; mov ecx,x[1]; mov a[eax+1],ecx;\r\n"
                      "mov eax,_i_idx[2]; mov ecx,x[2]; mov a[eax+2],ecx;\r\n"
                      "mov eax,_i_idx[3]; mov ecx,x[3]; mov a[eax+3],ecx;\r\npop ecx;\r\npop eax;\r\n"},
        {"a[i] += x;", "\r\n// Move array index to var\r\npslld xmm0,4;\r\nmovaps _i_idx,xmm0;\r\npush eax;\r\n"
                       "mov eax,_i_idx[0]; mov eax,a[eax]; mov _f_a[0],eax;\r\n"
                       "mov eax,_i_idx[1]; mov eax,a[eax+1]; mov _f_a[1],eax;\r\n"
                       "mov eax,_i_idx[2]; mov eax,a[eax+2]; mov _f_a[2],eax;\r\n"
                       "mov eax,_i_idx[3]; mov eax,a[eax+3]; mov _f_a[3],eax;\r\n"
                       "\r\n// '+' Operator\r\nmovaps xmm1,_f_a;\r\naddps xmm1,x;\r\n"
                       "\r\n// Assign to Array 'a'\r\nmovaps _f_tmp,xmm1;\r\npush ecx;\r\n"
                       "mov eax,_i_idx[0]; mov ecx,_f_tmp[0]; mov a[eax],ecx;\r\n"
                       "mov eax,_i_idx[1]; mov ecx,_f_tmp[1]; mov a[eax+1],ecx;\r\n"
                       "mov eax,_i_idx[2]; mov ecx,_f_tmp[2]; mov a[eax+2],ecx;\r\n"
                       "mov eax,_i_idx[3]; mov ecx,_f_tmp[3]; mov a[eax+3],ecx;\r\npop ecx;\r\npop eax;\r\n"},
        {"a[i]{1,2}(0) = x;", "\r\n// Move array index to var\r\npslld xmm0,4;\r\nmovaps _i_idx,xmm0;\r\npush eax;\r\n"
                              "\r\n// Assign to Array 'a'\r\npush ecx;\r\n"
                              "mov eax,_i_idx[1]; mov ecx,x[0]; mov a[eax+1],ecx;\r\n"
                              "mov eax,_i_idx[2]; mov ecx,x[0]; mov a[eax+2],ecx;\r\npop ecx;\r\npop eax;\r\n"},
    };
    for (const TextCase& c : cases) {
        const std::string text = Translate(kDeclarations + c.source);
        EXPECT_EQ(From(text, "\r\n// Array index range check"), kClampI + c.code) << c.source;
        EXPECT_TRUE(dsptest::Assembles(text)) << text;
    }
    const std::string doubles = Translate(kDeclarations + "g[i] = d;");
    // Doubles travel by dfld and dfstp, so ecx is neither used nor saved: the first move directly
    // follows the heading.
    EXPECT_NE(doubles.find("\r\n// Assign to Array 'g'\r\nmov eax,_i_idx[0]; dfld d[0]; dfstp g[eax];\r\n"),
              std::string::npos)
        << doubles;
    EXPECT_NE(doubles.find("mov eax,_i_idx[3]; dfld d[3]; dfstp g[eax+3];\r\npop eax;\r\n"), std::string::npos)
        << doubles;
}

// Element e lane k of the array holds e + k / 10 (as floats add up).
const std::string kFilledArray = "float a[4], l = {0, 0.1, 0.2, 0.3}, i = {0, 1.9, -5, 99}, x = {10, 20, 30, 40}, y;"
                                 "double g[3], gi = {2, 0, 1, 5}, h;"
                                 "a[0] = l; a[1] = l + 1; a[2] = l + 2; a[3] = l + 3;"
                                 "g[0] = l; g[1] = l + 1; g[2] = l + 2;";

// Adds in float, lane first and then element number, as the source does with l + 1, so that the
// exact comparisons below meet the same rounding. The double array g is filled from the float l
// too, and widening a float to double changes nothing.
float Element(int e, int k)
{
    const float lanes[4] = {0, 0.1f, 0.2f, 0.3f};
    return lanes[k] + static_cast<float>(e);
}

TEST(DspAssignment, ArrayLanesThatTheCodeReadsAndWrites)
{
    {
        DspRun run(kFilledArray + "y = a[i]; h = g[gi];");
        // Indexes 0, 1.9, -5 and 99 name the elements 0, 1, 0 and 3.
        EXPECT_EQ(run.Floats("y"), (Floats{Element(0, 0), Element(1, 1), Element(0, 2), Element(3, 3)}));
        // gi is {2, 0, 1, 5}; the 5 is held at 2, the last element of g.
        EXPECT_EQ(run.Doubles("h"),
                  (std::array<double, 4>{Element(2, 0), Element(0, 1), Element(1, 2), Element(2, 3)}));
    }
    {
        // The index i names elements 0, 1, 0 and 3, so a[0] receives 10 and 30 in lanes 0 and 2,
        // then 1 more in each. Its lanes 1 and 3 keep their first values, which shows that a
        // scattered store leaves its neighbours alone.
        DspRun run(kFilledArray + "a[i] = x; a[i] += 1; y = a[0];");
        // Lanes 0 and 2 of element 0 were written, lane 1 of element 1 and
        // lane 3 of element 3.
        EXPECT_EQ(run.Floats("y"), (Floats{11, Element(0, 1), 31, Element(0, 3)}));
    }
    {
        // The full assignment comes first so that lanes 1 and 3 have known values, 20 and 40, for
        // the selective one to leave in place.
        DspRun run(kFilledArray + "y = x; y{0,2} = a[3];");
        EXPECT_EQ(run.Floats("y"), (Floats{Element(3, 0), 20, Element(3, 2), 40}));
    }
    {
        // An int index counts elements like a float one.
        DspRun run("float a[3], y; int n = {2, 0, 1, 7}; a[0] = 5; a[1] = 6; a[2] = 7; y = a[n];");
        // The index 7 is held at 2, so the last lane reads 7 from a[2], like the first.
        EXPECT_EQ(run.Floats("y"), (Floats{7, 5, 6, 7}));
    }
}

// Targets start out negative and sources positive, so a lane that was written by mistake, or
// missed, shows up by its sign.
TEST(DspAssignment, SelectiveStoresKeepTheOtherLanes)
{
    DspRun run("float x = {1, 2, 3, 4}, y = {-1, -2, -3, -4}, b = {-1, -2, -3, -4}, c = {-1, -2, -3, -4};"
               "double d = {1, 2, 3, 4}, e = {-1, -2, -3, -4};"
               "y{0,2} = x; b(3) = x; c{1}(3) = x * 2; e{0,3}(1) = d;");
    EXPECT_EQ(run.Floats("y"), (Floats{1, -2, 3, -4}));
    // A channel without a set fills all lanes: lane 3 of x, which is 4, goes everywhere.
    EXPECT_EQ(run.Floats("b"), (Floats{4, 4, 4, 4}));
    // The channel applies to the result of the expression: lane 3 of x * 2 is 8, stored in lane 1
    // only.
    EXPECT_EQ(run.Floats("c"), (Floats{-1, 8, -3, -4}));
    // Lane 1 of d, which is 2, goes to lanes 0 and 3; the double path keeps the other lanes as the
    // float path does.
    EXPECT_EQ(run.Doubles("e"), (std::array<double, 4>{2, -2, -3, 2}));
}

} // namespace
