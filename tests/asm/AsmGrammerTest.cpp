#include "asm/AsmGrammer.h"

#include <gtest/gtest.h>

#include "tests/asm/AsmEncoderTestUtil.h"
#include "tests/asm/AsmGrammarTestActions.h"

namespace {

using T = AsmGrammarTestActions;

struct ParseCase {
    const char* text;
    bool accepted;
    const char* bytes = nullptr;  // when given: the encoded bytes
    int target = 1;
};

void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.text;
}

class AsmTextParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(AsmTextParse, AcceptsOrRejects)
{
    const ParseCase& c = GetParam();
    EXPECT_EQ(T::Parse(c.text, c.target), c.accepted) << c.text;
    if (c.bytes) {
        EXPECT_EQ(HexBytes(T::sink.bytes), c.bytes) << c.text;
    }
}

// Programs, declarations, sections, stages and labels.
const ParseCase kProgramCases[] = {
    {"", true, ""},
    {"  // only a comment\n /* and a block */ ", true, ""},
    {"ret; // a comment on the last line", true, "C3"},
    {"/* before */ ret; /* after */", true, "C3"},
    {"ret; /* never closed", false},
    {"ret", false},
    {"RET;", false},
    {"float a; float a;", false},
    {"float a, b = 1, c[4] = rand(0, 2);", true},
    {"float _PI;", false},
    {"#COMPATIBILITY_3_0_8\nfloat _PI;", true},
    {"# /* blank */ COMPATIBILITY_3_0_8 float _PI;", true},
    {"ret; #COMPATIBILITY_3_0_8", false},
    {"float sine;", false},
    {"#COMPATIBILITY_3_0_8 float sine;", true},
    {"__const sine;", false},
    {"#COMPATIBILITY_3_0_8 __const sine;", false},
    {"int x = 1.5;", false},
    {"int x = 2147483647;", true},
    {"int x = 2147483648;", false},
    {"float x = 0x3F800000;", true},
    {"float x = {1, 2, 3};", false},
    {"float x = {1, 2, 3, 4};", true},
    {"double d = {1.5, .5, 3., -2e3};", true},
    {"float a[0];", false},
    {"float a[0x7FFFFFFF];", true},
    {"bool b[4] = rand(0, 1);", false},
    {"int i[4] = rand();", true},
    {"memin buf;", false},
    {"memin buf[16]; floatarrayin f[2], g[3];", true},
    {"streamin in0[2];", false},
    {"float eax;", false},
    {"float xmm0;", false},
    {"float xmm0a, eaxy, sinewave, int, add, st;", true},
    {"x86_64; mov rax, 1; x86; ret;", true, "C3"},
    {"x86_64; add rax, 1;", false},
    {"x86_64; add rax, 1;", false, nullptr, 2},
    {"x86_32; ret; x86_64; cdq;", true, "99", 2},
    {"stage 0; stage2; stage 3;", true},
    {"stage4;", false},
    {"loop: jmp loop;", true, "E9 00 00 00 00"},
    {"float loop; loop:", false},
    {"eax: ret;", false},
    {"xmm1: ret;", false},
};

INSTANTIATE_TEST_SUITE_P(Programs, AsmTextParse, ::testing::ValuesIn(kProgramCases),
                         [](const auto& info) { return CaseName(info.param.text, info.index); });

// Instructions: the form each text selects, shown by its bytes (unbound
// fields are zeros, symbol fields hold their addend).
const ParseCase kInstructionCases[] = {
    {"add eax, ebx;", true, "03 C3"},
    {"add [ebp+8], eax;", true, "01 85 08 00 00 00"},
    {"add eax, 1;", true, "81 C0 01 00 00 00"},
    {"mov EAX, 1;", true, "C7 85 00 00 00 00 01 00 00 00"},
    {"jmp x;", true, "E9 00 00 00 00"},
    {"float x; jmp x;", true, "FF A5 00 00 00 00"},
    {"__const p_x; mov eax, p_x+4;", true, "C7 C0 04 00 00 00"},
    {"__const p_x; mov eax, 4+p_x;", true, "C7 C0 04 00 00 00"},
    {"__const p_x; mov eax, p_x-4;", true, "C7 C0 FC FF FF FF"},
    {"__const p_x; mov eax, p_x + 4;", false},
    {"__const p_x; x86_64; mov eax, p_x+4;", false},
    {"__const p_x; x86_64; mov eax, 4+p_x;", false},
    {"mov eax, [eax+0x10];", false},
    {"mov eax, [0x10+eax];", true, "8B 80 10 00 00 00"},
    {"mov eax, [ebx*4+eax];", true, "8B 04 98"},
    {"mov eax, [eax+ebx];", true, "8B 04 18"},
    {"mov eax, [4*ebx];", true, "8B 04 9D 00 00 00 00"},
    {"mov eax, [eax+8+ebx];", true, "8B 84 18 08 00 00 00"},
    {"mov eax, [eax + ebx * 2 -8];", true, "8B 84 58 F8 FF FF FF"},
    {"mov eax, [eax+ 8];", false},
    {"float x; mov eax, x[4 byte];", true, "8B 85 00 00 00 00"},
    {"float x; mov eax, x[esp];", false},
    {"float x; fst x[ecx*8+4];", true, "D9 94 CD 00 00 00 00"},
    {"mov rax, 0x0123456789ABCDEF;", true, "48 B8 EF CD AB 89 67 45 23 01", 2},
    {"mov rax, 5;", true, "48 B8 05 00 00 00 00 00 00 00", 2},
    {"mov rax, 5;", true, "C7 C0 05 00 00 00"},
    {"x86_64; mov rax, 0x0123456789ABCDEF;", true, ""},
    {"__const p_counter; movaps xmm0, [p_counter];", false, nullptr, 2},
    {"__const p_counter; movaps xmm0, [p_counter];", true, "0F 28 05 00 00 00 00"},
    {"mov rbp, rdx;", true, "8B EA"},
    {"mov ebp, edx;", true, "8B EA"},
    {"mov rbp, rdx;", true, "48 8B EA", 2},
    {"cmp rax, [rbx];", true, "48 3B 03", 2},
    {"cmp rax, 1;", true, "48 81 F8 01 00 00 00", 2},
    {"cmp eax, 1;", true, "81 F8 01 00 00 00", 2},
    // 64-bit code: six address orders, no constant symbols.
    {"mov rax, [rbx+rcx*8-8];", true, "48 8B 84 CB F8 FF FF FF", 2},
    {"mov rax, [rbx-8+rcx];", true, "48 8B 84 0B F8 FF FF FF", 2},
    {"mov rax, [rcx*2+rbx+16];", true, "48 8B 84 4B 10 00 00 00", 2},
    {"mov rax, [2*rcx-16+rbx];", true, "48 8B 84 4B F0 FF FF FF", 2},
    {"mov rax, [0x10+rbx+rcx];", true, "48 8B 84 0B 10 00 00 00", 2},
    {"mov rax, [0x10+rcx*4+rbx];", true, "48 8B 84 8B 10 00 00 00", 2},
    {"__const p; mov rax, [rbx+p];", false, nullptr, 2},
    {"cmpps xmm0, xmm1, 8;", false},
    {"cmpps xmm0, xmm1, 0x7;", true, "0F C2 C1 07"},
    {"fadd;", true, "DE C1"},
    {"fadd st(1);", true, "D8 C1"},
    {"fadd st(0), st(1);", true, "D8 C1"},
    {"fadd st(1), st(0);", true, "DC C1"},
    {"float x; fadd x;", true, "D8 85 00 00 00 00"},
    {"double d; dfadd d[1];", true, "DC 85 00 00 00 00"},
    {"fld st ( 3 );", true, "D9 C3"},
    {"push ebp; push rbp; pop rbp;", true, "55 55 5D"},
    {"float x; push x;", true, "FF B5 00 00 00 00"},
    {"shl eax, cl; shl eax, 3; sar [eax], 0xFF;", true, "D3 E0 C1 E0 03 C1 38 FF"},
    {"mov cl, esi; mov [eax], cl;", true, "8A CE 88 08"},
    {"movsd [eax], xmm1; movsd xmm1, xmm2;", true, "F2 0F 11 08 F2 0F 10 CA"},
    {"pslld xmm2, 4; pslld xmm2, xmm3;", true, "66 0F 72 F2 04 66 0F F2 D3"},
    {"cmpgtps xmm0, xmm1;", true, "0F C2 C1 06"},
    {"cmppd xmm1, [eax], 3;", true, "66 0F C2 08 03"},
    {"movzx rax, 7;", true, "48 C7 C0 07 00 00 00", 2},
    {"mov eax, true; mov eax, false;", true, "C7 C0 FF FF FF FF C7 C0 00 00 00 00"},
    // Accepted operands from the language's own examples.
    {"streamin in0; movaps xmm0, in0;", true, "0F 28 85 00 00 00 00"},
    {"streamout out0; movapd out0[2], xmm1;", true, "66 0F 29 8D 00 00 00 00"},
    {"mov eax, tmp[1];", true, "8B 85 00 00 00 00"},
    {"__const p_buffer; fld [rax*4+p_buffer+4];", true, "D9 04 85 04 00 00 00"},
    {"__const p_dataMems; mov edx, [p_dataMems+ebx*4];", true, "8B 14 9D 00 00 00 00"},
    {"__const p_delayBytes; add eax, [p_delayBytes];", true, "03 05 00 00 00 00"},
    {"__const p_buffers; mov rax, [p_buffers];", true, "8B 05 00 00 00 00"},
    {"cmpps xmm2, stageOn, 5;", true, "0F C2 95 00 00 00 00 05"},
    {"shufps xmm0, xmm0, 0;", true, "0F C6 C0 00"},
    {"call esi;", true, "FF D6"},
    {"jz end;", true, "0F 84 00 00 00 00"},
    {"fld [sine+eax*4];", true, "D9 04 85 00 00 00 00"},
    // Operands that fit no form.
    {"movhlps xmm0, xmm8;", false},
    {"movaps xmm8, xmm0;", true, "0F 29 85 00 00 00 00"},  // xmm8 is a variable name
    {"fld st(8);", false},
    {"mov eax, [ebx*3];", false},
    {"mov eax, [esp*2];", false},
    {"mov eax, [rsp];", false},
    {"shl eax, 256;", false},
    {"shl eax, -1;", false},
    {"mov [eax], [ebx];", false},
    {"add rax, 1;", false},
    {"add eax, ebx", false},
    {"movaps xmm0a, xmm1;", false},
};

INSTANTIATE_TEST_SUITE_P(Instructions, AsmTextParse, ::testing::ValuesIn(kInstructionCases),
                         [](const auto& info) { return CaseName(info.param.text, info.index); });

TEST(AsmGrammer, StopsAtTheFirstItemThatMatchesNothing)
{
    EXPECT_FALSE(T::Parse("ret;\n /* c */ foo bar;\nret;"));
    EXPECT_EQ(T::rest, "foo bar;\nret;");
    EXPECT_EQ(HexBytes(T::sink.bytes), "C3");
    EXPECT_TRUE(T::Parse("ret; \n// done"));
    EXPECT_EQ(T::rest, "");
}

TEST(AsmGrammer, DeclarationActionsRunInOrder)
{
    ASSERT_TRUE(T::Parse("streamin in0, in1; streamout out0; float a, c[4] = rand(0, 2); int k = {1, 2, 3, 4};"));
    const std::vector<std::string> expected = {
        "SetDeclKeyword(streamin)", "BeginDeclaration(in0)", "DeclareStreamInput(in0)",
        "BeginDeclaration(in1)", "DeclareStreamInput(in1)",
        "SetDeclKeyword(streamout)", "BeginDeclaration(out0)", "DeclareStreamOutput(out0)",
        "SetDeclKeyword(float)", "BeginDeclaration(a)", "DeclareFloat(a)",
        "BeginDeclaration(c)", "SetArraySize(4)", "SetRandomLow(0)", "SetRandomHigh(2)",
        "SetRandomMode(rand(0, 2))", "DeclareFloatArray(c[4] = rand(0, 2))",
        "SetDeclKeyword(int)", "BeginDeclaration(k)", "SetLane0(1)", "SetLane1(2)", "SetLane2(3)", "SetLane3(4)",
        "DeclareInt(k = {1, 2, 3, 4})",
    };
    EXPECT_EQ(T::log, expected);
}

TEST(AsmGrammer, StagesAndLabelsRunTheirActions)
{
    ASSERT_TRUE(T::Parse("stage 1; top: jmp top; stage3;"));
    const std::vector<std::string> expected = {
        "SetStageNumber(1)", "SetStageAction(stage 1;)", "SetLabelName(top)", "DefineLabel(top:)",
        "SetStageNumber(3)", "SetStageAction(stage3;)",
    };
    EXPECT_EQ(T::log, expected);
    ASSERT_EQ(T::sink.fields.size(), 1u);
    EXPECT_EQ(T::sink.fields[0], (AsmTestField{AsmTestField::Label, "top", 1, 0}));
}

TEST(AsmGrammer, StatementsOfTheOtherTargetRunNoActions)
{
    ASSERT_TRUE(T::Parse("x86_64; stage 0; here: mov rax, 1; float v; x86_32; ret;"));
    const std::vector<std::string> expected = {"SetDeclKeyword(float)", "BeginDeclaration(v)", "DeclareFloat(v)"};
    EXPECT_EQ(T::log, expected);
    EXPECT_EQ(HexBytes(T::sink.bytes), "C3");
}

}  // namespace
