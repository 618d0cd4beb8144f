// Hop, loop and stage blocks: the control code around their statements,
// with labels at the offsets of the block texts, and how often the
// statements run when the assembled code is called sample by sample.

#include <array>
#include <string>

#include <gtest/gtest.h>

#include "tests/dspcode/DspTestUtil.h"

namespace {

using dsptest::DspRun;
using dsptest::Translate;

const char* const kIncrementC = "\r\n// '+' Operator\r\nmovaps xmm0,c;\r\naddps xmm0,_F_1;\r\n\r\n"
                                "// Assignment to 'c'\r\nmovaps c,xmm0;\r\n";
const char* const kLoopTail = "pop eax;\r\ndec eax;\r\njg %s; \r\npop eax;\r\n// } Loop\r\n";

std::string LoopTail(const char* label)
{
    CString text;
    text.Format(kLoopTail, label);
    return text.Str();
}

TEST(DspBlocks, HopBlockSkipsAllButEveryNthSample)
{
    EXPECT_EQ(Translate("streamin a; streamout b; hop(16) { b = a; }"),
              "streamin a;\r\nstreamout b;\r\n"
              "\r\n// Hop {\r\npush eax;\r\nmov eax,15;\r\nand eax,ecx;\r\njnz hop29;\r\n"
              "\r\n// Assignment to 'b'\r\nmovaps xmm0,a;\r\nmovaps b,xmm0;\r\n"
              "hop29:\r\npop eax;\r\n// } Hop\r\n");
    const struct {
        const char* size;
        const char* mask;
    } sizes[] = {{"2", "mov eax,1;"}, {"8192", "mov eax,8191;"}};
    for (const auto& s : sizes) {
        const std::string text = Translate(std::string("float c; hop(") + s.size + ") { c = 1; }");
        EXPECT_NE(text.find(std::string("\r\n") + s.mask + "\r\n"), std::string::npos) << text;
    }
}

TEST(DspBlocks, LoopBlockWithALiteralCount)
{
    EXPECT_EQ(Translate("float c; loop(4) { c = c + 1; }"),
              "float c, _F_1=1;\r\n\r\n// Loop (4) {\r\npush eax;\r\nmov eax,4;\r\nloop17:\r\npush eax;\r\n"
                  + std::string(kIncrementC) + LoopTail("loop17"));
    // The count as written; the inner loop has a label of its own.
    EXPECT_EQ(Translate("float c; loop(2) { loop(0x10) { c = c + 1; } }"),
              "float c, _F_1=1;\r\n\r\n// Loop (2) {\r\npush eax;\r\nmov eax,2;\r\nloop17:\r\npush eax;\r\n"
              "\r\n// Loop (0x10) {\r\npush eax;\r\nmov eax,0x10;\r\nloop30:\r\npush eax;\r\n"
                  + std::string(kIncrementC) + LoopTail("loop30") + LoopTail("loop17"));
    // A single pass writes no loop code.
    EXPECT_EQ(Translate("float c; loop(1) { c = c + 1; }"), "float c, _F_1=1;\r\n" + std::string(kIncrementC));
}

TEST(DspBlocks, LoopBlockWithACountExpression)
{
    EXPECT_EQ(Translate("float c; loop(c * 2) { }"),
              "float c, _F_2=2, _f_tmp, _F_32768=32768;\r\n"
              "\r\n// '*' Operator\r\nmovaps xmm0,c;\r\nmulps xmm0,_F_2;\r\n"
              "\r\n// Loop (using term) {\r\npush eax;\r\nminps xmm0,_F_32768;\r\nmovaps _f_tmp,xmm0;\r\n"
              "fld _f_tmp[0]; fistp _f_tmp[0];\r\nmov eax,_f_tmp[0];\r\nloop21:\r\npush eax;\r\n"
                  + LoopTail("loop21"));
    // 0 is no literal count: a constant term, loaded into a register.
    const std::string zero = Translate("float c; loop(0) { }");
    EXPECT_NE(zero.find("_F_0=0"), std::string::npos) << zero;
    EXPECT_NE(zero.find("\r\n// Loop (using term) {\r\npush eax;\r\nmovaps xmm0,_F_0;\r\nminps xmm0,_F_32768;\r\n"),
              std::string::npos)
        << zero;
}

TEST(DspBlocks, StageBlocksSwitchStageAndComeBackToTwo)
{
    EXPECT_EQ(Translate("float c; stage(0x3) { c = 1; } stage(0) { }"),
              "float c, _F_1=1;\r\nstage3;\r\n\r\n// Assignment to 'c'\r\nmovaps xmm0,_F_1;\r\nmovaps c,xmm0;\r\n"
              "stage2;\r\nstage0;\r\nstage2;\r\n");
    // The statements of stage 0 go to the initialisation code.
    const auto code = CAsmCompiler::Compile(CString(Translate("float c; stage(0) { c = 1; }")), CAsmCode::kTargetX86);
    ASSERT_FALSE(code->IsCompileFailed());
    EXPECT_GT(code->GetStageSize(CAsmCode::kBufferOfStage[0]), 0u);
    EXPECT_EQ(code->GetStageSize(CAsmCode::kBufferOfStage[2]), 0u);
}

TEST(DspBlocks, NestedBlocksSaveEaxInOrder)
{
    const std::string text = Translate("float c; loop(3) { hop(2) { c = 1; } }");
    const std::size_t loop = text.find("loop17:\r\npush eax;\r\n");
    const std::size_t jump = text.find("jnz hop23;");
    const std::size_t target = text.find("hop23:\r\npop eax;\r\n// } Hop\r\npop eax;\r\ndec eax;\r\njg loop17;");
    EXPECT_NE(loop, std::string::npos) << text;
    EXPECT_LT(loop, jump) << text;
    EXPECT_LT(jump, target) << text;
    EXPECT_NE(target, std::string::npos) << text;
}

// How many times a body that counts runs in one sample.
TEST(DspBlocks, LoopBodiesRunTheirCount)
{
    const struct {
        const char* count;
        float runs;
    } cases[] = {
        {"5", 5},
        {"0x10", 16},
        {"1", 1},
        // A count of 0 or below still runs the body once: the test follows it.
        {"0", 1},
        {"-3", 1},
        {"40000", 32768},
        // The count is rounded to the nearest whole number.
        {"k", 4},
        {"k * 2", 7},
        // An int, bool or double count is converted, not read as a float's bits.
        {"n", 4},
        {"d", 3},
        // A true mask is a NaN: the limit of 32768.
        {"k > 1", 32768},
        {"c + 2", 2},
    };
    for (const auto& c : cases) {
        DspRun run(std::string("streamout y; float c, k = 3.6; int n = 4; double d = 3;"
                               "loop(")
                   + c.count + ") { c = c + 1; } y = c;");
        EXPECT_EQ(run.Floats("y")[0], c.runs) << c.count;
    }
}

TEST(DspBlocks, ALoopCountIsComputedOnEveryLaneAfterASelectiveAssignment)
{
    // The lane-by-lane code of the count (here the logarithm) computes lane
    // 0 although the statement before stored lane 2 only.
    DspRun run("float c, y, k = 8; y(2) = 1; loop(log2(k)) { c = c + 1; }");
    EXPECT_EQ(run.Floats("c")[0], 3);
}

TEST(DspBlocks, HopBodiesRunOnEveryNthSample)
{
    DspRun run("float c, h; int n; hop(4) { c = c + 1; } hop(2) { loop(2) { h = h + 1; } }", false);
    for (int sample = 0; sample < 16; ++sample)
        ASSERT_TRUE(run.Run(sample));
    EXPECT_EQ(run.Floats("c"), (std::array<float, 4>{4, 4, 4, 4}));
    EXPECT_EQ(run.Floats("h"), (std::array<float, 4>{16, 16, 16, 16}));
}

} // namespace
