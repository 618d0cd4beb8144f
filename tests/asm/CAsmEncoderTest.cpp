/*
 * Checks the byte encoder by feeding it operand actions and comparing what arrives in a recording
 * sink with the expected machine code. Each table row names a mnemonic and an operand form; the
 * parameterized test looks up the encoding for that pair, replays the row's actions to fill the
 * encoder's operand state, then calls Encode, which turns that state into sink bytes. Rows with a
 * patched field also check the record the sink kept of it. The remaining tests look at the operand
 * state without encoding anything, and at the two functions that turn number text into values.
 */
#include "asm/CAsmEncoder.h"

#include <optional>

#include <gtest/gtest.h>

#include "tests/asm/AsmEncoderTestUtil.h"

namespace {

using enum AsmForm;
using A = AsmAction;

// One encoder example. No source text is parsed, so a row must list its actions in an order the
// encoder can take: for "x[2]" Var comes before Begin, because Begin clears the address parts
// gathered so far and leaves the variable alone.
struct ByteCase {
    // Used for test names and failure messages; the encoder does not see it. Two rows can
    // therefore both read "mov rbp, rdx" and expect 8B EA in one form and 48 8B EA in the other.
    const char* source; // the statement the actions stand for
    const char* mnemonic;
    // Selects the encoding together with the mnemonic, so equal operands can give different
    // lengths: "mov rax, 5" is C7 C0 and a 4-byte immediate as RM3264_Imm32, but 48 B8 and an
    // 8-byte immediate as R64_Imm64.
    AsmForm form;
    std::vector<AsmAction> actions;
    // Compared as text with the output of HexBytes, so case and spacing count. A variable's addend
    // does not show here: "x[2]" has zeros in its field and 8 in the patch record, whereas "p_x+4"
    // has 04 00 00 00 in the bytes as well.
    const char* bytes;                                // fields unbound: variables and labels 0, symbols their addend
    // The offset counts from the start of the instruction. In "fst x[ecx*8+4]" the opcode D9, the
    // ModRM byte 94 and the SIB byte CD come first, so the field lies at 3. Without a value here
    // the sink must have recorded no field at all.
    std::optional<AsmTestField> field = std::nullopt; // the one field patched later
};

// Instructions whose bytes are given exactly, with the operand actions the
// grammar runs for them. Memory operands begin with BeginMemory after "[".
const ByteCase kByteCases[] = {
    {"add eax, ebx;", "add", R32_RM32, {{A::Reg1, "eax"}, {A::Reg2, "ebx"}}, "03 C3"},
    {"add [ebp+8], eax;",
     "add",
     RM32_R32,
     {{A::Begin, ""}, {A::Base, "ebp"}, {A::Disp, "+8"}, {A::Reg2, "eax"}},
     "01 85 08 00 00 00"},
    {"add eax, 1;", "add", RM32_Imm32, {{A::Reg1, "eax"}, {A::Imm, "1"}}, "81 C0 01 00 00 00"},
    {"test eax, ebx;", "test", RM32_R32, {{A::Reg1, "eax"}, {A::Reg2, "ebx"}}, "85 D8"},
    {"mov eax, [esp];", "mov", R3264_RM3264, {{A::Reg1, "eax"}, {A::Begin, ""}, {A::Base, "esp"}}, "8B 04 24"},
    {"mov eax, [ebp];", "mov", R3264_RM3264, {{A::Reg1, "eax"}, {A::Begin, ""}, {A::Base, "ebp"}}, "8B 85 00 00 00 00"},
    {"mov eax, [eax];", "mov", R3264_RM3264, {{A::Reg1, "eax"}, {A::Begin, ""}, {A::Base, "eax"}}, "8B 00"},
    {"mov eax, [eax*4];",
     "mov",
     R3264_RM3264,
     {{A::Reg1, "eax"}, {A::Begin, ""}, {A::Index, "eax"}, {A::Scale, "4"}},
     "8B 04 85 00 00 00 00"},
    {"mov eax, [0x10];",
     "mov",
     R3264_RM3264,
     {{A::Reg1, "eax"}, {A::Begin, ""}, {A::Disp, "0x10"}},
     "8B 05 10 00 00 00"},
    {"mov eax, [ebx*0x2+ebp];",
     "mov",
     R3264_RM3264,
     {{A::Reg1, "eax"}, {A::Begin, ""}, {A::Index, "ebx"}, {A::Scale, "0x2"}, {A::Base, "ebp"}},
     "8B 84 5D 00 00 00 00"},
    {"mov rdx, [rax+4*rcx];",
     "mov",
     R3264_RM3264,
     {{A::Reg1, "rdx"}, {A::Begin, ""}, {A::Base, "rax"}, {A::Scale, "4"}, {A::Index, "rcx"}},
     "8B 14 88"},
    {"fld [rdx+4*rbx];", "fld", M, {{A::Begin, ""}, {A::Base, "rdx"}, {A::Scale, "4"}, {A::Index, "rbx"}}, "D9 04 9A"},
    {"fst [rbp+rdx];", "fst", M, {{A::Begin, ""}, {A::Base, "rbp"}, {A::Index, "rdx"}}, "D9 94 15 00 00 00 00"},
    {"fstp [rbp+rdx+12];",
     "fstp",
     M,
     {{A::Begin, ""}, {A::Base, "rbp"}, {A::Index, "rdx"}, {A::Disp, "+12"}},
     "D9 9C 15 0C 00 00 00"},
    {"shl eax, cl;", "shl", RM32_CL, {{A::Reg1, "eax"}, {A::Reg2, "cl"}}, "D3 E0"},
    {"shl eax, 3;", "shl", RM32_Imm8, {{A::Reg1, "eax"}, {A::Imm, "3"}}, "C1 E0 03"},
    {"push ebp;", "push", RM3264, {{A::Reg1, "ebp"}}, "55"},
    {"push rbp;", "push", RM3264, {{A::Reg1, "rbp"}}, "55"},
    {"pop rbp;", "pop", RM3264, {{A::Reg1, "rbp"}}, "5D"},
    {"ret;", "ret", NoOperands, {}, "C3"},
    {"mov rbp, rdx; (32-bit code)", "mov", R3264_RM3264, {{A::Reg1, "rbp"}, {A::Reg2, "rdx"}}, "8B EA"},
    {"mov rbp, rdx; (x86-64 code)", "mov", R64_RM64, {{A::Reg1, "rbp"}, {A::Reg2, "rdx"}}, "48 8B EA"},
    {"mov rax, 5; (x86-64 code)", "mov", R64_Imm64, {{A::Reg1, "rax"}, {A::Imm, "5"}}, "48 B8 05 00 00 00 00 00 00 00"},
    {"mov rax, 5; (32-bit code)", "mov", RM3264_Imm32, {{A::Reg1, "rax"}, {A::Imm, "5"}}, "C7 C0 05 00 00 00"},
    {"mov rdi, 0x123456789ABCDEF0;",
     "mov",
     R64_Imm64,
     {{A::Reg1, "rdi"}, {A::Imm, "0x123456789ABCDEF0"}},
     "48 BF F0 DE BC 9A 78 56 34 12"},
    {"mov eax, -1;", "mov", RM3264_Imm32, {{A::Reg1, "eax"}, {A::Imm, "-1"}}, "C7 C0 FF FF FF FF"},
    {"mov eax, true;", "mov", RM3264_Imm32, {{A::Reg1, "eax"}, {A::Imm, "true"}}, "C7 C0 FF FF FF FF"},
    {"mov cl, esi;", "mov", CL_RM32, {{A::Reg1, "cl"}, {A::Reg2, "esi"}}, "8A CE"},
    {"mov esi, cl;", "mov", RM32_CL, {{A::Reg1, "esi"}, {A::Reg2, "cl"}}, "88 CE"},
    {"movzx rax, -2;", "movzx", RM64_Imm32, {{A::Reg1, "rax"}, {A::Imm, "-2"}}, "48 C7 C0 FE FF FF FF"},
    {"movsxd rcx, eax;", "movsxd", R64_RM32, {{A::Reg1, "rcx"}, {A::Reg2, "eax"}}, "48 63 C8"},
    {"xchg [eax], ecx;", "xchg", RM32_R32, {{A::Begin, ""}, {A::Base, "eax"}, {A::Reg2, "ecx"}}, "87 08"},
    {"imul ecx, 7;", "imul", R32_Imm32, {{A::Reg1, "ecx"}, {A::Imm, "7"}}, "69 C9 07 00 00 00"},
    {"imul ecx, edx;", "imul", R32_RM32, {{A::Reg1, "ecx"}, {A::Reg2, "edx"}}, "0F AF CA"},
    {"fcomi st(0), st(2);", "fcomi", St0_St, {{A::St, "2"}}, "DB F2"},
    {"fcomi st(2);", "fcomi", St, {{A::St, "2"}}, "DB F2"},
    {"fcomip st(2);", "fcomip", St, {{A::St, "2"}}, "DF F2"},
    {"fadd;", "fadd", NoOperands, {}, "DE C1"},
    {"fsub st(3), st(0);", "fsub", St_St0, {{A::St, "3"}}, "DC EB"},
    {"cmpgtps xmm0, xmm1;", "cmpgtps", Xmm_XmmM, {{A::Reg1, "xmm0"}, {A::Reg2, "xmm1"}}, "0F C2 C1 06"},
    {"cmppd xmm1, [eax], 3;",
     "cmppd",
     Xmm_XmmM_Imm3,
     {{A::Reg1, "xmm1"}, {A::Begin, ""}, {A::Base, "eax"}, {A::Imm, "3"}},
     "66 0F C2 08 03"},
    {"cmpps xmm2, xmm3, 0x7;",
     "cmpps",
     Xmm_XmmM_Imm3,
     {{A::Reg1, "xmm2"}, {A::Reg2, "xmm3"}, {A::Imm, "0x7"}},
     "0F C2 D3 07"},
    {"shufps xmm0, xmm1, 136;",
     "shufps",
     Xmm_XmmM_Imm8,
     {{A::Reg1, "xmm0"}, {A::Reg2, "xmm1"}, {A::Imm, "136"}},
     "0F C6 C1 88"},
    {"pslld xmm2, 4;", "pslld", Xmm_Imm8, {{A::Reg1, "xmm2"}, {A::Imm, "4"}}, "66 0F 72 F2 04"},
    {"movaps [eax], xmm1;", "movaps", XmmM_Xmm, {{A::Begin, ""}, {A::Base, "eax"}, {A::Reg2, "xmm1"}}, "0F 29 08"},
    {"movd eax, xmm1;", "movd", RM32_Xmm, {{A::Reg1, "eax"}, {A::Reg2, "xmm1"}}, "66 0F 7E C8"},
    // Hexadecimal displacements keep their 32-bit pattern.
    {"mov eax, [0x80000000];",
     "mov",
     R3264_RM3264,
     {{A::Reg1, "eax"}, {A::Begin, ""}, {A::Disp, "0x80000000"}},
     "8B 05 00 00 00 80"},
    {"mov eax, [0xFFFFFFF0+ecx];",
     "mov",
     R3264_RM3264,
     {{A::Reg1, "eax"}, {A::Begin, ""}, {A::Disp, "0xFFFFFFF0"}, {A::Base, "ecx"}},
     "8B 81 F0 FF FF FF"},
    {"jmp -8;", "jmp", Imm32, {{A::Imm, "-8"}}, "E9 F8 FF FF FF"},
    {"call esi;", "call", RM3264, {{A::Reg1, "esi"}}, "FF D6"},
};

// Instructions with a field that is patched later; "x" is a float
// variable, "d" a double variable, "new" not yet a variable.
const ByteCase kFieldCases[] = {
    {"mov eax, x;",
     "mov",
     R3264_RM3264,
     {{A::Reg1, "eax"}, {A::Var, "x"}},
     "8B 85 00 00 00 00",
     AsmTestField{AsmTestField::Variable, "x", 2, 0}},
    {"mov eax, x[2];",
     "mov",
     R3264_RM3264,
     {{A::Reg1, "eax"}, {A::Var, "x"}, {A::Begin, ""}, {A::Disp, "2"}},
     "8B 85 00 00 00 00",
     AsmTestField{AsmTestField::Variable, "x", 2, 8}},
    {"mov eax, d[2];",
     "mov",
     R3264_RM3264,
     {{A::Reg1, "eax"}, {A::Var, "d"}, {A::Begin, ""}, {A::Disp, "2"}},
     "8B 85 00 00 00 00",
     AsmTestField{AsmTestField::Variable, "d", 2, 16}},
    {"mov eax, new[2];",
     "mov",
     R3264_RM3264,
     {{A::Reg1, "eax"}, {A::Var, "new"}, {A::Begin, ""}, {A::Disp, "2"}},
     "8B 85 00 00 00 00",
     AsmTestField{AsmTestField::Variable, "new", 2, 8}},
    {"mov eax, d[2 byte];",
     "mov",
     R3264_RM3264,
     {{A::Reg1, "eax"}, {A::Var, "d"}, {A::Begin, ""}, {A::ByteOff, ""}, {A::Disp, "2 byte"}},
     "8B 85 00 00 00 00",
     AsmTestField{AsmTestField::Variable, "d", 2, 2}},
    {"fst x[ecx*8+4];",
     "fst",
     M,
     {{A::Var, "x"}, {A::Begin, ""}, {A::Index, "ecx"}, {A::Scale, "8"}, {A::Disp, "+4"}},
     "D9 94 CD 00 00 00 00",
     AsmTestField{AsmTestField::Variable, "x", 3, 16}},
    {"push x;", "push", RM3264, {{A::Var, "x"}}, "FF B5 00 00 00 00", AsmTestField{AsmTestField::Variable, "x", 2, 0}},
    {"movaps xmm0, io;",
     "movaps",
     Xmm_XmmM,
     {{A::Reg1, "xmm0"}, {A::Var, "io"}},
     "0F 28 85 00 00 00 00",
     AsmTestField{AsmTestField::Variable, "io", 3, 0}},
    {"fld [sine+eax*4];",
     "fld",
     M,
     {{A::Begin, ""}, {A::Sym, "sine"}, {A::Index, "eax"}, {A::Scale, "4"}},
     "D9 04 85 00 00 00 00",
     AsmTestField{AsmTestField::Symbol32, "sine", 3, 0}},
    {"mov rax, [p_buffers];",
     "mov",
     R3264_RM3264,
     {{A::Reg1, "rax"}, {A::Begin, ""}, {A::Sym, "p_buffers"}},
     "8B 05 00 00 00 00",
     AsmTestField{AsmTestField::Symbol32, "p_buffers", 2, 0}},
    {"fld [eax+p_buffer+4];",
     "fld",
     M,
     {{A::Begin, ""}, {A::Base, "eax"}, {A::Sym, "p_buffer"}, {A::Disp, "+4"}},
     "D9 80 04 00 00 00",
     AsmTestField{AsmTestField::Symbol32, "p_buffer", 2, 4}},
    {"mov eax, p_x+4;",
     "mov",
     RM3264_Imm32,
     {{A::Reg1, "eax"}, {A::ImmSym, "p_x"}, {A::Imm, "+4"}},
     "C7 C0 04 00 00 00",
     AsmTestField{AsmTestField::Symbol32, "p_x", 2, 4}},
    {"mov rax, p_x-4; (x86-64 code)",
     "mov",
     R64_Imm64,
     {{A::Reg1, "rax"}, {A::ImmSym, "p_x"}, {A::Imm, "-4"}},
     "48 B8 FC FF FF FF FF FF FF FF",
     AsmTestField{AsmTestField::Symbol64, "p_x", 2, -4}},
    {"call done;",
     "call",
     Label,
     {{A::Jump, "done"}},
     "E8 00 00 00 00",
     AsmTestField{AsmTestField::Label, "done", 1, 0}},
    {"jz end;", "jz", Label, {{A::Jump, "end"}}, "0F 84 00 00 00 00", AsmTestField{AsmTestField::Label, "end", 2, 0}},
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of ByteCase; without it the struct would be printed as raw bytes.
void PrintTo(const ByteCase& c, std::ostream* os)
{
    *os << c.source;
}

class EncoderBytes : public ::testing::TestWithParam<ByteCase> {};

TEST_P(EncoderBytes, MatchExactly)
{
    const ByteCase& c = GetParam();
    const AsmEncoding* row = FindRow(c.mnemonic, c.form);
    // An ASSERT, not an EXPECT, because Encode is given *row below; a pair missing from the
    // encoding table must end the case here.
    ASSERT_NE(row, nullptr) << c.source;
    AsmTestSink sink;
    // Element sizes turn a plain subscript into a byte addend: d[2] gives 2 * 8 = 16, while d[2
    // byte] stays 2. "new" has no entry, so the sink answers 0, and the addend 8 expected for
    // new[2] means that the encoder then counts 4 bytes per element.
    sink.elementSizes = {{"x", 4}, {"d", 8}, {"io", 4}};
    // The encoder writes through this pointer, so the sink is declared first and outlives it.
    CAsmEncoder encoder(&sink);
    ApplyActions(encoder, c.actions);
    encoder.Encode(*row);
    EXPECT_EQ(HexBytes(sink.bytes), c.bytes) << c.source;
    if (c.field) {
        // The count is asserted first because the next line indexes element 0; a second recorded
        // field is a failure too.
        ASSERT_EQ(sink.fields.size(), 1u) << c.source;
        // Compares kind, name, offset and addend at once through the defaulted operator==. For
        // "fst x[ecx*8+4]" the addend is 4 * 4 = 16: the constant is scaled by the element size,
        // while the 8 on ecx stays in the SIB byte.
        EXPECT_EQ(sink.fields[0], *c.field) << c.source;
    } else {
        EXPECT_TRUE(sink.fields.empty()) << c.source;
    }
}

// GoogleTest needs unique test names made of letters, digits and underscores. The sources contain
// brackets and spaces, so the name is built by CaseName from the source and the index.
INSTANTIATE_TEST_SUITE_P(Examples, EncoderBytes, ::testing::ValuesIn(kByteCases),
                         [](const auto& info) { return CaseName(info.param.source, info.index); });
// Runs the same test body over the rows with a patched field; there the branch on c.field checks
// the record instead of its absence.
INSTANTIATE_TEST_SUITE_P(Fields, EncoderBytes, ::testing::ValuesIn(kFieldCases),
                         [](const auto& info) { return CaseName(info.param.source, info.index); });

// Fills each part of the operand state and then clears it in two steps, so that a part which
// BeginMemory or ResetStatement forgets shows up with its old value.
TEST(CAsmEncoder, ResetStatementClearsOperandsAndBeginMemoryKeepsTheVariable)
{
    // Built without a sink, which is enough here because the test gathers operands and does not
    // call Encode.
    CAsmEncoder encoder;
    ApplyActions(encoder, {{A::Reg1, "eax"},
                           {A::Reg2, "ebx"},
                           {A::St, "3"},
                           {A::Imm, "9"},
                           {A::ImmSym, "s"},
                           {A::Jump, "l"},
                           {A::Var, "v"},
                           {A::Base, "ecx"},
                           {A::Index, "edx"},
                           {A::Scale, "8"},
                           {A::Disp, "4"},
                           {A::Sym, "p"}});
    // Stands for the "[" after a variable name. In "x[2]" the variable is already set at this
    // point and has to survive, while leftover base, index, scale, displacement and symbol would
    // leak into the new address.
    encoder.BeginMemory();
    const AsmMemoryOperand& memory = encoder.Operands().memory;
    EXPECT_EQ(memory.variable, "v");
    EXPECT_EQ(memory.base, kNoRegister);
    EXPECT_EQ(memory.index, kNoRegister);
    // The scale is kept as a character, and the neutral scale is the digit '1', not the number 1
    // or zero.
    EXPECT_EQ(memory.scale, '1');
    EXPECT_EQ(memory.displacement, 0);
    EXPECT_EQ(memory.symbol, "");

    // Unlike BeginMemory this drops the variable as well, so that the next statement starts with
    // no operand of the last one.
    encoder.ResetStatement();
    const AsmOperandState& ops = encoder.Operands();
    EXPECT_EQ(ops.memory.variable, "");
    EXPECT_EQ(ops.register1, kNoRegister);
    EXPECT_EQ(ops.register2, kNoRegister);
    // The stack index uses the same "none" value as the registers, since 0 would mean st(0).
    EXPECT_EQ(ops.stIndex, kNoRegister);
    EXPECT_EQ(ops.immediate, 0);
    EXPECT_EQ(ops.immediateSymbol, "");
    EXPECT_EQ(ops.jumpLabel, "");
}

// Immediates are read into 64 bits. Hexadecimal text is taken as a bit pattern, decimal text as a
// signed number, and the words true and false are accepted too.
TEST(ReadImmediate, ReadsHexUnsignedAndDecimalSigned)
{
    // Eight hex digits are not sign-extended: the result is 4294967295. It takes sixteen digits,
    // as on the next line, to reach -1.
    EXPECT_EQ(ReadImmediate("0xFFFFFFFF"), 0xFFFFFFFFLL);
    EXPECT_EQ(ReadImmediate("0xffffffffffffffff"), -1);
    EXPECT_EQ(ReadImmediate("-2147483648"), -2147483648LL);
    EXPECT_EQ(ReadImmediate("+17"), 17);
    // The magnitude 2^63 does not fit a positive 64-bit integer, so reading the digits first and
    // negating afterwards would overflow.
    EXPECT_EQ(ReadImmediate("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(ReadImmediate("false"), 0);
    // True has all bits set, which is why "mov eax, true" encodes FF FF FF FF in the table above.
    EXPECT_EQ(ReadImmediate("true"), -1);
}

TEST(ReadDisplacement, StopsAtTheByteKeywordAndKeepsHexPatterns)
{
    EXPECT_EQ(ReadDisplacement("4 byte"), 4);
    EXPECT_EQ(ReadDisplacement("-8"), -8);
    EXPECT_EQ(ReadDisplacement("0x7FFFFFFF"), 0x7FFFFFFF);
    // Displacements are 32 bits wide, so the same text that ReadImmediate reads as 4294967295
    // becomes -1 here.
    EXPECT_EQ(ReadDisplacement("0xFFFFFFFF"), -1);
    // The "b" of "byte" is itself a hex digit, so reading has to end at the space; running the two
    // together would give 0x10b, which is 267.
    EXPECT_EQ(ReadDisplacement("0x10 byte"), 16);
}

} // namespace
