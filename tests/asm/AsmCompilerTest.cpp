// The assembler driver and its actions: texts to stage buffers, labels and
// jumps, stages, sections, declarations and syntax errors.

#include <bit>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "asm/VarArray.h"
#include "asm/VarMemRef.h"
#include "asm/VarScalar.h"
#include "platform/DebugOutput.h"
#include "tests/asm/AsmCompileUtil.h"

namespace {

// One row of a text-to-bytes table, shared by the table tests below. The bytes are compared as a
// string with the result of StageHex, so they must be two-digit uppercase pairs with one space
// between them. A row that leaves out the target gets x86.
struct BytesCase {
    const char* text;
    const char* bytes; // buffer 1; variables at offset 0, symbols unbound (their addend)
    int target = CAsmCode::kTargetX86;
};

TEST(AsmCompiler, TextsBecomeTheBytesOfTheirForms)
{
    // Multi-byte fields are little-endian, and an index in x[...] is scaled by the element size
    // while a register's factor is not: x[ecx*8+4] gives SIB CD (ecx*8+ebp) and displacement 4*4 =
    // 16, "10 00 00 00". Section words filter statements by target: what follows x86_32 or x86_64
    // is dropped for the other target, and what follows x86 is kept for both. So "x86_32; ret;
    // x86_64; ret; x86; ret;" yields two C3 on either target.
    const BytesCase cases[] = {
        // The form is the first that matches, in the order of the table.
        {"add eax, ebx;", "03 C3"},
        {"add [ebp+8], eax;", "01 85 08 00 00 00"},
        {"add eax, 1;", "81 C0 01 00 00 00"},
        {"mov eax, [ebx*4+eax];", "8B 04 98"},
        {"mov eax, [eax+ebx];", "8B 04 18"},
        {"mov eax, [4*ebx];", "8B 04 9D 00 00 00 00"},
        {"mov eax, [0x10+eax];", "8B 80 10 00 00 00"},
        {"mov eax, [eax+8+ebx];", "8B 84 18 08 00 00 00"},
        {"mov eax, [8+ebx*2+eax];", "8B 84 58 08 00 00 00"},
        {"mov eax, [esp];", "8B 04 24"},
        {"mov eax, [ebp];", "8B 85 00 00 00 00"},
        {"mov rbp, rdx;", "8B EA"},
        {"mov rbp, rdx;", "48 8B EA", CAsmCode::kTargetX64},
        {"mov rax, 5;", "C7 C0 05 00 00 00"},
        {"mov rax, 5;", "48 B8 05 00 00 00 00 00 00 00", CAsmCode::kTargetX64},
        {"x86_64; mov rax, 0x0123456789ABCDEF;", "48 B8 EF CD AB 89 67 45 23 01", CAsmCode::kTargetX64},
        {"shl eax, cl; shl eax, 3;", "D3 E0 C1 E0 03"},
        {"push ebp; push rbp;", "55 55"},
        {"float x; push x;", "FF B5 00 00 00 00"},
        {"fadd; fadd st(1); fadd st(0), st(1); fadd st(1), st(0); fadd x;",
         "DE C1 D8 C1 D8 C1 DC C1 D8 85 00 00 00 00"},
        {"fcomi st(0), st(2); fcomip st(2);", "DB F2 DF F2"},
        {"cmpgtps xmm0, xmm1; cmppd xmm1, [eax], 3;", "0F C2 C1 06 66 0F C2 08 03"},
        {"cmpps xmm0, xmm1, 0x7;", "0F C2 C1 07"},
        {"pslld xmm2, 4;", "66 0F 72 F2 04"},
        // Element indexes count elements, "byte" counts bytes.
        {"float x; double d; mov eax, x[2]; mov eax, d[2]; mov eax, x[2 byte];",
         "8B 85 08 00 00 00 8B 85 10 00 00 00 8B 85 02 00 00 00"},
        {"mov eax, x[ecx*8+4];", "8B 84 CD 10 00 00 00"},
        // Constant symbols: the addend stands in the field until bound.
        {"__const p_x; mov eax, p_x+4; mov eax, 4+p_x; mov eax, p_x-4;",
         "C7 C0 04 00 00 00 C7 C0 04 00 00 00 C7 C0 FC FF FF FF"},
        {"__const p_buffer; fld [rax*4+p_buffer+4];", "D9 04 85 04 00 00 00"},
        // A declared name is no label: "jmp x" jumps through the variable.
        {"float x; jmp x;", "FF A5 00 00 00 00"},
        {"mov EAX, 1;", "C7 85 00 00 00 00 01 00 00 00"},
        {"x86_64; mov rax, 1; x86; ret;", "C3"},
        {"x86_32; nop: ret; x86_64; ret; x86; ret;", "C3 C3"},
        {"x86_32; ret; x86_64; ret; x86; ret;", "C3 C3", CAsmCode::kTargetX64},
        {"x86_32; ret; x86_64; cdq;", "99", CAsmCode::kTargetX64},
        {"mov eax, [eax + ebx * 2 -8];", "8B 84 58 F8 FF FF FF"},
        {"float x; fst x[ecx*8+4];", "D9 94 CD 10 00 00 00"},
        {"cmp rax, 1; cmp eax, 1; cmp rax, [rbx];", "48 81 F8 01 00 00 00 81 F8 01 00 00 00 48 3B 03",
         CAsmCode::kTargetX64},
        {"mov rax, [rbx+rcx*8-8];", "48 8B 84 CB F8 FF FF FF", CAsmCode::kTargetX64},
    };
    for (const BytesCase& c : cases) {
        std::unique_ptr<CAsmCode> code = Assemble(c.text, c.target);
        // ASSERT leaves the whole test at the first text that fails to compile, while the EXPECT
        // below lets the remaining rows run after a byte mismatch.
        ASSERT_FALSE(code->IsCompileFailed()) << c.text;
        // Binding has to come before the bytes are read: with every variable at offset 0 a
        // reference field shows just its addend, for example 8 for x[2] on a float.
        BindVariablesToZero(*code);
        EXPECT_EQ(StageHex(*code), c.bytes) << c.text << " (target " << c.target << ")";
    }
}

TEST(AsmCompiler, UndeclaredNamesAndSymbolsBecomeVariablesAndFixups)
{
    // Names are case-sensitive, so eax is the register and EAX an undeclared name that becomes a
    // variable. The name p_y is used once before and once after its __const declaration to show
    // that the declaration only affects the uses that follow it.
    std::unique_ptr<CAsmCode> code = Assemble("mov eax, EAX; mov eax, EAX; mov eax, sine+16; fld p_y;"
                                              "__const p_y; fld [p_y+4];");
    ASSERT_FALSE(code->IsCompileFailed());
    ASSERT_EQ(code->GetVariableCount(), 2); // EAX, and p_y before its declaration
    EXPECT_EQ(code->GetVariable(0)->GetName(), "EAX");
    // Both uses of EAX share one variable, which counts two references.
    EXPECT_EQ(code->GetVariable(0)->GetReferenceCount(), 2);
    EXPECT_EQ(code->GetVariable(1)->GetName(), "p_y");
    // Only sine+16 and the second p_y leave a fixup; the first p_y was already taken as a
    // variable.
    ASSERT_EQ(code->GetFixups().size(), 2u);
    EXPECT_EQ(code->GetFixups()[0].symbol, "sine");
    EXPECT_EQ(code->GetFixups()[0].addend, 16);
    EXPECT_EQ(code->GetFixups()[1].symbol, "p_y");
    // The addend is the 4 from [p_y+4], kept apart from the symbol's name.
    EXPECT_EQ(code->GetFixups()[1].addend, 4);
}

TEST(AsmCompiler, JumpsReachTheirLabelsInTheSameStage)
{
    // A displacement counts from the end of its jump to the label. "l: jmp l;" is 5 bytes long, so
    // it holds -5, FB FF FF FF. In the third row f lies at offset 12: jz ends at 7 and holds 5,
    // call ends at 12 and holds 0, and the last jmp ends at 18 and holds -6. A plain number, as in
    // "jmp 16", goes into the field unchanged.
    const BytesCase cases[] = {
        {"l: jmp l;", "E9 FB FF FF FF"},
        {"jmp f; f: ret;", "E9 00 00 00 00 C3"},
        {"ret; jz f; call f; f: ret; jmp f;", "C3 0F 84 05 00 00 00 E8 00 00 00 00 C3 E9 FA FF FF FF"},
        // The first definition of a name in a stage wins.
        {"a: ret; a: jmp a;", "C3 E9 FA FF FF FF"},
        // Labels of other stages are other labels.
        {"stage 0; a: ret; stage 2; ret; a: jmp a;", "C3 E9 FB FF FF FF"},
        // A label "defined" in a section for the other target is none.
        {"x86_64; b: x86; b: ret; jmp b;", "C3 E9 FA FF FF FF"},
        {"jmp 16; call 0x10;", "E9 10 00 00 00 E8 10 00 00 00"},
    };
    for (const BytesCase& c : cases) {
        std::unique_ptr<CAsmCode> code = Assemble(c.text, c.target);
        ASSERT_FALSE(code->IsCompileFailed()) << c.text;
        // StageHex reads buffer 1 by default, which is where both text without a stage statement
        // and text under "stage 2" end up.
        EXPECT_EQ(StageHex(*code), c.bytes) << c.text;
    }
}

// A failed compile leaves a reset code object: nothing in it, target 1.
void ExpectEmptyFailedCode(const CAsmCode& code, const char* text)
{
    EXPECT_TRUE(code.IsCompileFailed()) << text;
    // Each stage buffer must be empty, including those that received code before the error was
    // met.
    for (int n = 0; n < CAsmCode::kStageCount; ++n)
        EXPECT_EQ(code.GetStageSize(n), 0u) << text;
    EXPECT_EQ(code.GetVariableCount(), 0) << text;
    EXPECT_TRUE(code.GetInputs().empty()) << text;
    EXPECT_TRUE(code.GetFixups().empty()) << text;
    // The syntax error test compiles for x64, so finding x86 here shows that the target was reset
    // too and not left as requested.
    EXPECT_EQ(code.GetTarget(), CAsmCode::kTargetX86) << text;
}

TEST(AsmCompiler, AJumpToALabelItsStageLacksFailsTheCompile)
{
    // Three ways to lack a label: it is defined under another stage, it is defined nowhere, or its
    // definition stands in an x86_64 section that is skipped when compiling for x86.
    for (const char* text :
         {"stage 1; jmp x; stage 2; x: ret;", "float v; ret; jmp nowhere;", "x86_64; y: x86; jmp y;"}) {
        // The debug output accumulates across compiles, so it is cleared for each text; otherwise
        // the count of one message below would include earlier rows.
        qm::ClearDebugOutput();
        // The temporary unique_ptr lives until the end of this full expression, so the reference
        // passed to the helper stays valid throughout the call.
        ExpectEmptyFailedCode(*Assemble(text), text);
        std::vector<std::string> output = qm::GetDebugOutput();
        // This must be an ASSERT because the next line reads output[0].
        ASSERT_EQ(output.size(), 1u) << text;
        // With start position 0, rfind can match only at the beginning, which makes this a prefix
        // test; the rest of the message is left open.
        EXPECT_EQ(output[0].rfind("ASM Code Error: label not defined in its stage: ", 0), 0u) << output[0];
    }
}

TEST(AsmCompiler, StagesSelectTheirBuffers)
{
    // Stage numbers in the text are not buffer numbers: "stage 1" fills buffer 2 and "stage 2"
    // fills buffer 1, while 0 and 3 map to themselves. Text before the first stage statement also
    // goes to buffer 1, and returning to a stage appends. Buffer 1 therefore collects the first
    // ret, rdtsc and the last ret: C3, 0F 31, C3.
    std::unique_ptr<CAsmCode> code =
        Assemble("ret; stage 1; cdq; stage 2; rdtsc; stage 0; fsin; stage 3; fcos; stage2; ret;");
    ASSERT_FALSE(code->IsCompileFailed());
    EXPECT_EQ(StageHex(*code, 0), "D9 FE");
    EXPECT_EQ(StageHex(*code, 1), "C3 0F 31 C3");
    EXPECT_EQ(StageHex(*code, 2), "99");
    EXPECT_EQ(StageHex(*code, 3), "D9 FF");
    // Stage statements in a section for the other target select nothing.
    code = Assemble("x86_64; stage 0; x86; ret;");
    // The ret stays in the default buffer, since the skipped "stage 0" did not switch away from
    // it.
    EXPECT_EQ(StageHex(*code, 1), "C3");
    EXPECT_EQ(code->GetStageSize(0), 0u);
}

TEST(AsmCompiler, ASyntaxErrorGivesAnEmptyFlaggedCodeAndTheRestOfTheText)
{
    // The second string is what the message must quote: everything from the start of the statement
    // that failed to the end of the text. Blanks and finished comments before that statement are
    // not part of it, as the second row shows, where RET fails because mnemonics are
    // case-sensitive. An unclosed comment is itself the failing piece.
    const std::pair<const char*, const char*> cases[] = {
        {"ret; foo bar;", "foo bar;"},
        {"float v; streamin a; ret;  /* c */ \r\n RET; ret;", "RET; ret;"},
        {"ret; /* never closed", "/* never closed"},
        {"__const p_x; ret; float v[4] = rand(", "float v[4] = rand("},
        {"x86_64; add rax, 1; ret;", "add rax, 1; ret;"},
        {"ret;\r\nstage 4;", "stage 4;"},
        {"mov eax, 100%;", "mov eax, 100%;"},
    };
    for (auto [text, rest] : cases) {
        qm::ClearDebugOutput();
        ExpectEmptyFailedCode(*Assemble(text, CAsmCode::kTargetX64), text);
        // Comparing the whole vector also checks that exactly one message was written per failed
        // compile.
        EXPECT_EQ(qm::GetDebugOutput(), std::vector<std::string>{std::string("ASM Code Error near: ") + rest + "\r\n"})
            << text;
    }
    // The next compile starts afresh: names declared by the failed one are free.
    std::unique_ptr<CAsmCode> code = Assemble("float v; ret;", CAsmCode::kTargetX64);
    EXPECT_FALSE(code->IsCompileFailed());
    // A successful compile keeps the requested target, in contrast to the reset value after a
    // failure.
    EXPECT_EQ(code->GetTarget(), CAsmCode::kTargetX64);
}

// Variables are numbered in the order in which the text first declares or uses them. The index
// must be below GetVariableCount(), which is why the tests assert the count before calling this.
const CVar& Variable(const CAsmCode& code, int i)
{
    return *code.GetVariable(i);
}

// Gives access to the getters of a concrete variable class. Kind cannot be deduced from the
// argument, so callers name it. Variables declared as bool are read as CVarInt or CVarIntArray,
// like int ones.
template <class Kind>
const Kind& As(const CVar& variable)
{
    // The pointer form of dynamic_cast yields null for a variable of another class, and the check
    // below then reports the variable's name.
    const Kind* kind = dynamic_cast<const Kind*>(&variable);
    EXPECT_NE(kind, nullptr) << variable.GetName().GetString();
    return *kind;
}

TEST(AsmCompiler, ScalarDeclarationsGetTheirLanes)
{
    // A variable has four lanes: one value fills all of them, a list sets them one by one, and no
    // value leaves zeros. Float and double lanes are compared as bit patterns.
    std::unique_ptr<CAsmCode> code = Assemble("float a, b = 2, c = {1, 2, 3, 4}, d = 0x3f800000, e = true;"
                                              "double f = -1.5, g = 0x3FF0000000000000;"
                                              "int h = 0xFFFFFFFF, i = {1, -2, true, false};"
                                              "bool j = 2, k = false, l = {0, 1, 0x10, -1};");
    ASSERT_FALSE(code->IsCompileFailed());
    ASSERT_EQ(code->GetVariableCount(), 12);
    using F = CVarFloat::Lanes;
    // The extra parentheses keep the preprocessor from splitting the braced list into several
    // macro arguments at its commas.
    EXPECT_EQ(As<CVarFloat>(Variable(*code, 0)).GetLanes(), (F{0, 0, 0, 0}));
    EXPECT_EQ(As<CVarFloat>(Variable(*code, 1)).GetLanes(), (F{0x40000000, 0x40000000, 0x40000000, 0x40000000}));
    EXPECT_EQ(As<CVarFloat>(Variable(*code, 2)).GetLanes(), (F{0x3F800000, 0x40000000, 0x40400000, 0x40800000}));
    // A hexadecimal value for a float is taken as its bits, not converted: 0x3F800000 is the
    // pattern of 1.0.
    EXPECT_EQ(As<CVarFloat>(Variable(*code, 3)).GetLanes()[0], 0x3F800000u);
    // A true value is a mask with all bits set, even in a float.
    EXPECT_EQ(As<CVarFloat>(Variable(*code, 4)).GetLanes()[3], 0xFFFFFFFFu);
    EXPECT_EQ(As<CVarDouble>(Variable(*code, 5)).GetLanes()[2], std::bit_cast<ULONGLONG>(-1.5));
    EXPECT_EQ(As<CVarDouble>(Variable(*code, 6)).GetLanes()[1], std::bit_cast<ULONGLONG>(1.0));
    EXPECT_EQ(As<CVarInt>(Variable(*code, 7)).GetLanes(), (CVarInt::Lanes{-1, -1, -1, -1}));
    EXPECT_EQ(As<CVarInt>(Variable(*code, 8)).GetLanes(), (CVarInt::Lanes{1, -2, -1, 0}));
    EXPECT_EQ(As<CVarInt>(Variable(*code, 9)).GetLanes(), (CVarInt::Lanes{-1, -1, -1, -1}));
    EXPECT_EQ(As<CVarInt>(Variable(*code, 10)).GetLanes(), (CVarInt::Lanes{0, 0, 0, 0}));
    // For bool, any nonzero number becomes -1, so {0, 1, 0x10, -1} turns into {0, -1, -1, -1}; in
    // the int list above, only the word true does, and 1 stays 1.
    EXPECT_EQ(As<CVarInt>(Variable(*code, 11)).GetLanes(), (CVarInt::Lanes{0, -1, -1, -1}));
    const char* names[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(Variable(*code, i).GetName(), names[i]);
}

TEST(AsmCompiler, ArrayDeclarationsGetCountModeValuesAndRandomRange)
{
    // The forms of rand set the range: no argument means 0 to 1, one argument means 0 to that
    // value, and two give both ends.
    std::unique_ptr<CAsmCode> code =
        Assemble("float a[4], b[8] = 0.5, c[2] = rand(), d[0x10] = rand(3), e[3] = rand(-1, 1);"
                 "int f[8] = rand(10), g[8] = rand(-5, 5), h[2] = {1, 2, 3, 4};"
                 "double i[2] = rand(0.25, 0.75);"
                 "bool j[5] = {1, 0, 2, 0};");
    ASSERT_FALSE(code->IsCompileFailed());
    ASSERT_EQ(code->GetVariableCount(), 10);
    const auto& a = As<CVarFloatArray>(Variable(*code, 0));
    EXPECT_EQ(a.GetCount(), 4u);
    EXPECT_EQ(a.GetMode(), InitZero);
    const auto& b = As<CVarFloatArray>(Variable(*code, 1));
    EXPECT_EQ(b.GetMode(), InitValues);
    // 0x3F000000 is the bit pattern of 0.5f; a single value is repeated in the initial values just
    // as in a scalar's lanes.
    EXPECT_EQ(b.GetInitialValues()[3], 0x3F000000u);
    const auto& c = As<CVarFloatArray>(Variable(*code, 2));
    EXPECT_EQ(c.GetMode(), InitRandom);
    EXPECT_EQ(c.GetRandomLow(), 0.0f);
    EXPECT_EQ(c.GetRandomHigh(), 1.0f);
    const auto& d = As<CVarFloatArray>(Variable(*code, 3));
    EXPECT_EQ(d.GetCount(), 16u);
    EXPECT_EQ(d.GetRandomLow(), 0.0f);
    EXPECT_EQ(d.GetRandomHigh(), 3.0f);
    const auto& e = As<CVarFloatArray>(Variable(*code, 4));
    EXPECT_EQ(e.GetRandomLow(), -1.0f);
    EXPECT_EQ(e.GetRandomHigh(), 1.0f);
    const auto& f = As<CVarIntArray>(Variable(*code, 5));
    EXPECT_EQ(f.GetRandomLow(), 0);
    EXPECT_EQ(f.GetRandomHigh(), 10);
    const auto& g = As<CVarIntArray>(Variable(*code, 6));
    EXPECT_EQ(g.GetRandomLow(), -5);
    EXPECT_EQ(g.GetRandomHigh(), 5);
    // The four initial values are kept whatever the element count is: h has 2 elements and j below
    // has 5, yet both hold four.
    EXPECT_EQ(As<CVarIntArray>(Variable(*code, 7)).GetInitialValues(), (std::array<LONG, 4>{1, 2, 3, 4}));
    const auto& i = As<CVarDoubleArray>(Variable(*code, 8));
    // 0.25 and 0.75 are exact in binary, so comparing with EXPECT_EQ is sound here.
    EXPECT_EQ(i.GetRandomLow(), 0.25);
    EXPECT_EQ(i.GetRandomHigh(), 0.75);
    const auto& j = As<CVarIntArray>(Variable(*code, 9));
    EXPECT_EQ(j.GetCount(), 5u);
    EXPECT_EQ(j.GetMode(), InitValues);
    EXPECT_EQ(j.GetInitialValues(), (std::array<LONG, 4>{-1, 0, -1, 0}));
}

TEST(AsmCompiler, PortDeclarationsCreateVariablesAndPortsInOrder)
{
    // All inputs come before the outputs in this text, so an input's variable index and its port
    // index coincide; the checks at the end rely on this.
    std::unique_ptr<CAsmCode> code =
        Assemble("streamin a, b; floatarrayin t[16]; monoin m; polyintin pi; streamdoublein sd;"
                 "memin mem[8]; intarrayin it[4]; memrefin mr; memarrayrefin mar; polyboolin pb;"
                 "streamout o1; polydoubleout o2; monodoubleout o3; streamboolout o4; polyintout o5;");
    ASSERT_FALSE(code->IsCompileFailed());
    struct Port {
        const char* name;
        int type;
    };
    // The port type does not determine the variable's class: mem and mr share type 35, but one
    // becomes a float array and the other a memory reference.
    const Port inputs[] = {{"a", 39},   {"b", 39},  {"t", 23},  {"m", 6},    {"pi", 5}, {"sd", 45},
                           {"mem", 35}, {"it", 24}, {"mr", 35}, {"mar", 36}, {"pb", 25}};
    const Port outputs[] = {{"o1", 39}, {"o2", 46}, {"o3", 47}, {"o4", 44}, {"o5", 5}};
    // Asserting the size first keeps the indexing in the loop within bounds.
    ASSERT_EQ(code->GetInputs().size(), std::size(inputs));
    for (size_t i = 0; i < std::size(inputs); ++i) {
        EXPECT_EQ(code->GetInputs()[i].name, inputs[i].name);
        EXPECT_EQ(code->GetInputs()[i].type, inputs[i].type) << inputs[i].name;
    }
    ASSERT_EQ(code->GetOutputs().size(), std::size(outputs));
    for (size_t i = 0; i < std::size(outputs); ++i) {
        EXPECT_EQ(code->GetOutputs()[i].name, outputs[i].name);
        EXPECT_EQ(code->GetOutputs()[i].type, outputs[i].type) << outputs[i].name;
    }
    // Each port creates one variable: 11 inputs and 5 outputs make 16.
    ASSERT_EQ(code->GetVariableCount(), 16);
    // Integer and boolean scalar ports, such as pi, pb, o4 and o5, are held in float variables.
    const int kinds[] = {CVar::KindFloat,  CVar::KindFloat,       CVar::KindFloatArray, CVar::KindFloat,
                         CVar::KindFloat,  CVar::KindDouble,      CVar::KindFloatArray, CVar::KindIntArray,
                         CVar::KindMemRef, CVar::KindMemArrayRef, CVar::KindFloat,      CVar::KindFloat,
                         CVar::KindDouble, CVar::KindDouble,      CVar::KindFloat,      CVar::KindFloat};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(Variable(*code, i).GetKind(), kinds[i]) << i;
    const auto& t = As<CVarFloatArray>(Variable(*code, 2));
    EXPECT_EQ(t.GetCount(), 16u);
    EXPECT_EQ(t.GetMode(), InitFromInput);
    // The index is the port's zero-based position among the inputs: t follows a and b, so it is 2.
    EXPECT_EQ(t.GetInputIndex(), 2);
    EXPECT_EQ(As<CVarFloatArray>(Variable(*code, 6)).GetInputIndex(), 6);
    EXPECT_EQ(As<CVarIntArray>(Variable(*code, 7)).GetInputIndex(), 7);
    EXPECT_EQ(As<CVarMemRef>(Variable(*code, 8)).GetInputIndex(), 8);
    EXPECT_EQ(As<CVarMemArrayRef>(Variable(*code, 9)).GetInputIndex(), 9);
}

TEST(AsmCompiler, DeclarationsActInEverySection)
{
    // The target is x86, so instructions in the x86_64 section would be dropped, but the variable
    // and the input declared there still have to exist.
    std::unique_ptr<CAsmCode> code = Assemble("x86_64; float v; streamin i; x86; ret;");
    ASSERT_FALSE(code->IsCompileFailed());
    EXPECT_EQ(code->GetVariableCount(), 2);
    EXPECT_EQ(code->GetInputs().size(), 1u);
}

TEST(AsmCompiler, CompatibilityModeFreesTheBuiltInNames)
{
    // Without the directive "_PI" is a declared name that becomes the
    // constant's variable when used; with it, it can be declared.
    std::unique_ptr<CAsmCode> code = Assemble("movaps xmm0, _PI;");
    ASSERT_EQ(code->GetVariableCount(), 1);
    // 0x40490FDB is pi as a float.
    EXPECT_EQ(As<CVarFloat>(Variable(*code, 0)).GetLanes()[0], 0x40490FDBu);
    code = Assemble("# COMPATIBILITY_3_0_8\r\nfloat _PI = 3; float sine = 1; movaps xmm0, sine;");
    ASSERT_FALSE(code->IsCompileFailed());
    ASSERT_EQ(code->GetVariableCount(), 2);
    EXPECT_EQ(As<CVarFloat>(Variable(*code, 0)).GetLanes()[0], 0x40400000u);
    // Without the directive, sine would be a symbol and leave a fixup; here it refers to the
    // declared float instead.
    EXPECT_TRUE(code->GetFixups().empty());
}

TEST(AsmCompiler, CompilesFromSeveralThreadsWaitForEachOther)
{
    // Each thread's code must come out whole: the assembler state is shared.
    std::string text;
    // Every round adds its own variable, label and jump, so state mixed between two compiles would
    // change the bytes or the variable count.
    for (int i = 0; i < 200; ++i)
        text += "float v" + std::to_string(i) + "; l" + std::to_string(i) + ": addps xmm0, v" + std::to_string(i)
                + "; jmp l" + std::to_string(i) + ";\n";
    // Compiled before any thread starts, so the expected bytes come from an undisturbed run.
    std::unique_ptr<CAsmCode> reference = Assemble(text.c_str());
    ASSERT_FALSE(reference->IsCompileFailed());
    const std::string expected = StageHex(*reference);
    std::vector<std::thread> threads;
    // Sized before the threads start and never resized, so each thread can write its own element
    // without a lock.
    std::vector<std::string> results(4);
    for (size_t t = 0; t < results.size(); ++t)
        threads.emplace_back([&, t] {
            // Each thread compiles up to five times and stops at its first mismatch. It only
            // records the result, and the main thread does the checking.
            for (int k = 0; k < 5 && results[t].empty(); ++k) {
                std::unique_ptr<CAsmCode> code = Assemble(text.c_str());
                if (StageHex(*code) != expected || code->GetVariableCount() != 200)
                    results[t] = "mismatch";
            }
        });
    // All threads must be joined before the results are read, and before the locals they captured
    // by reference go out of scope.
    for (std::thread& thread : threads)
        thread.join();
    for (const std::string& result : results)
        EXPECT_EQ(result, "");
}

} // namespace
