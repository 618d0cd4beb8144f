// Which texts the assembly language accepts: statements, declarations,
// sections and stages, operands, and the blanks and comments between
// tokens. Each case is compiled on its own; "accepted" means the code
// object's compile-failed flag stays clear.

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "tests/asm/AsmCompileUtil.h"

namespace {

// Feeds short texts to the assembler and checks whether it takes or refuses them, without looking
// at the machine code produced. Table rows pass through ExpectAccepts, which compiles each into a
// code object of its own, so nothing declared in one row is known in the next. Two further tests
// build their texts at run time: one mangles a valid-looking source at random and checks what a
// failed compile leaves behind, the other feeds very long runs of one character.
struct AcceptCase {
    const char* text;
    // False asks only that the compile fails, not why, so a refused row should hold a single
    // fault; a second one would hide the loss of the rule under test.
    bool accepted;
    // Rows that leave this out compile for x86. Rules that depend on the target need a row for
    // each: "mov eax, [p_x+eax+8];" passes here and is refused for kTargetX64.
    int target = CAsmCode::kTargetX86;
};

void ExpectAccepts(const AcceptCase& c)
{
    std::unique_ptr<CAsmCode> code = Assemble(c.text, c.target);
    // EXPECT rather than ASSERT, so one wrong row does not hide those after it. The rows all
    // report from this line, so the message must carry the text and target to tell them apart.
    EXPECT_EQ(!code->IsCompileFailed(), c.accepted) << c.text << " (target " << c.target << ")";
}

TEST(AsmGrammer, StatementsDeclarationsSectionsAndStages)
{
    // Many rows stand in pairs on either side of a limit. A braced list needs exactly four values,
    // so three and five fail. A hex float takes eight digits but not nine. A decimal int stops at
    // 2147483647, yet 0xFFFFFFFF passes. Register names are refused only as whole names: "xmm3"
    // fails, while "xmm8" and "eaxy" can be declared.
    const AcceptCase cases[] = {
        {"", true},
        {"  \r\n\t // only a comment", true},
        {"/* block */ ret; /* another */", true},
        {"ret; // a line comment at the end without a line break", true},
        {"ret; /* never closed", false},
        {"ret; /* a */ */", false},
        {"float a; float a;", false},
        {"float a, b = 1, c[4] = rand(0, 2);", true},
        {"float _PI;", false},
        {"# COMPATIBILITY_3_0_8\r\nfloat _PI;", true},
        {"#/* between */COMPATIBILITY_3_0_8 float sine;", true},
        {"float sine;", false},
        {"__const sine;", false},
        {"# COMPATIBILITY_3_0_8 __const sine;", false},
        {"ret; # COMPATIBILITY_3_0_8", false},
        {"# COMPATIBILITY_3_0_8x", false},
        {"int x = 1.5;", false},
        {"float x = 0x3f800000;", true},
        {"float x = 0x3f8000001;", false},
        {"float x = {1, 2, 3};", false},
        {"float x = {1, 2, 3, 4};", true},
        {"float x = {1, 2, 3, 4, 5};", false},
        {"double d = 0x3FF0000000000000, e = -1.5e-3, f = .5, g = 3.;", true},
        {"int i = 2147483647, j = -2147483648, k = 0xFFFFFFFF;", true},
        {"int i = 2147483648;", false},
        {"int i = - 1;", false},
        {"bool b = true, c = false, d = {1, 0, true, 2};", true},
        {"bool b[4] = rand(1);", false},
        {"int t[8] = rand(), u[8] = rand(10), v[8] = rand(-5, 5);", true},
        {"float t[0];", false},
        {"float t[0x80000000];", false}, // 0x7FFFFFFF: AsmGrammerActions
        {"float t[4 byte];", false},
        {"streamin in0, in1; streamout out0;", true},
        {"streamin a[4];", false},
        {"floatarrayin t;", false},
        {"floatarrayin t[16]; intarrayin u[2]; memin m[8];", true},
        {"memrefin m; memarrayrefin n; polyintin p; polyboolout q;", true},
        {"float eax;", false},
        {"float xmm3;", false},
        {"float xmm8, eaxy, xmm0a, sinewave, st, int2, add, float_x;", true},
        {"float integer;", true},
        {"floatx;", false},
        {"__const p_x, p_y; mov eax, p_x;", true},
        {"__const p_x; float p_x;", false},
        {"float v; __const v;", false},
        {"stage 0; stage2; stage 3; stage\t1;", true},
        {"stage4;", false},
        {"stage 2", false},
        {"loop: jmp loop;", true},
        {"float loop; loop:", false},
        {"eax: ret;", false},
        {"sine: ret;", false},
        {"ret: jmp ret;", true},
        {"a: a: ret;", true},
        {"a ret;", false},
        {"RET;", false},
        {"ret", false},
        {"x86_32; ret; x86_64; ret; x86; ret; x86_32_64; x86_64_32; ret;", true},
        {"x86_32 ret;", false},
        {"x86_64; mov rax, 1; x86; ret;", true},
        {"x86_64; add rax, 1;", false},
        {"x86_64; add rax, 1;", false, CAsmCode::kTargetX64},
        {"x86_64; float v; stage 0; l: jmp l;", true},
    };
    for (const AcceptCase& c : cases)
        ExpectAccepts(c);
}

// Many rows use names such as x or tmp that they never declare: an unknown name in a memory
// operand leaves the flag clear, so these rows test the operand's form alone.
TEST(AsmGrammer, Operands)
{
    // A sign belongs to its number, so "[eax+8]" passes and "[eax+ 8]" fails. A hex displacement
    // may lead but not follow: "[0x10+eax]" passes, "[eax+0x10]" does not. esp serves as a base
    // but not as an index, which refuses "[esp*2]" and "[eax+esp]". Shift counts run from 0 to
    // 255, so 256 and -1 both fail.
    const AcceptCase cases[] = {
        {"movaps xmm0, xmm7;", true},
        {"movaps xmm0, xmm8;", true}, // xmm8 is a name: a memory operand
        {"movaps xmm8, xmm0;", true},
        {"addps xmm0, xmm8;", true},
        {"addps xmm8, xmm0;", false},
        {"movaps xmm1, xmm0a;", false},
        {"fld st(7);", true},
        {"fld st ( 3 );", true},
        {"fld st(8);", false},
        {"fadd;", true},
        {"fadd st(1);", true},
        {"fadd st(0), st(1);", true},
        {"fadd st(1), st(0);", true},
        {"fadd x;", true},
        {"faddp st(0), st(1);", false},
        {"mov eax, [ebx*4+eax];", true},
        {"mov eax, [ebx*3];", false},
        {"mov eax, [ebx*0x8];", true},
        {"mov eax, [4*ebx];", true},
        {"mov eax, [esp];", true},
        {"mov eax, [esp*2];", false},
        {"mov eax, [eax+esp];", false},
        {"mov eax, [rsp];", false},
        {"mov eax, [rax+rbx*2];", true},
        {"mov eax, [eax+0x10];", false},
        {"mov eax, [0x10+eax];", true},
        {"mov eax, [eax+8];", true},
        {"mov eax, [eax-8];", true},
        {"mov eax, [eax+ 8];", false},
        {"mov eax, [eax+8+ebx];", true},
        {"mov eax, [8+ebx*2+eax];", true},
        {"mov eax, [eax][ebx];", false},
        {"mov eax, [eax+ebx+ecx];", false},
        {"mov eax, [2147483647];", true},
        {"mov eax, [2147483648];", false},
        {"mov eax, [0xFFFFFFFF];", true},
        {"__const p_buffer; fld [rax*4+p_buffer+4];", true},
        {"__const p_dataMems; mov edx, [p_dataMems+ebx*4];", true},
        {"__const p_x; mov eax, [p_x+eax+8];", true},
        {"__const p_x; mov eax, [p_x+eax+8];", false, CAsmCode::kTargetX64},
        {"__const p_counter; movaps xmm0, [p_counter];", true},
        {"__const p_counter; x86_64; movaps xmm0, [p_counter];", false},
        {"mov eax, tmp[1];", true},
        {"movapd out0[2], xmm1;", true},
        {"mov eax, x[4 byte];", true},
        {"mov eax, x[esp];", false},
        {"mov eax, x[ecx*8+4];", true},
        {"mov eax, x[4+ecx];", true},
        {"mov eax, x[eax+ecx];", false},
        {"mov eax, x[ecx] [4];", false},
        {"movaps xmm0, x, y;", false},
        {"mov [eax], [ebx];", false},
        {"mov EAX, 1;", true},
        {"mov eax, 1", false},
        {"__const p_x; mov eax, p_x+4;", true},
        {"__const p_x; mov eax, 4+p_x;", true},
        {"__const p_x; mov eax, p_x-4;", true},
        {"__const p_x; mov eax, p_x + 4;", false},
        {"__const p_x; x86_64; mov eax, p_x+4;", false},
        {"__const p_x; x86_64; mov eax, 4+p_x;", false},
        {"x86_64; mov rax, 0x0123456789ABCDEF;", true},
        {"x86_64; mov rax, 0x0123456789ABCDEF0;", false},
        {"x86_64; mov rax, -9223372036854775808;", true},
        {"mov rbp, rdx; mov ebp, edx;", true},
        {"shl eax, 255;", true},
        {"shl eax, 256;", false},
        {"shl eax, -1;", false},
        {"shl eax, 0xFF;", true},
        {"shl eax, 0x100;", false},
        {"shl eax, cl;", true},
        {"shl rax, 1;", false},
        {"cmpps xmm0, xmm1, 7;", true},
        {"cmpps xmm0, xmm1, 8;", false},
        {"cmpps xmm0, xmm1, 0x7;", true},
        {"cmpps xmm2, stageOn, 5;", true},
        {"shufps xmm0, xmm0, 0;", true},
        {"add eax, true;", true},
        {"call esi; call rsi;", true},
        {"jmp rsi;", false},
        {"jz end; end:", true},
        {"push 1; push rbp; push x; pop rbp;", true},
        {"movzx rax, 1; movsxd rax, ecx; xchg rax, rbx;", true},
        {"xchg eax, rbx;", false},
        {"imul eax, ebx, 4;", true},
        {"mov cl, [eax]; mov [eax], cl;", true},
        {"rdtsc; cdq;", true},
        {"fsin; f2xm1; fyl2xp1;", true},
        {"movd xmm0, eax; movd eax, xmm0;", true},
        {"movhlps xmm0, [eax];", false},
    };
    for (const AcceptCase& c : cases)
        ExpectAccepts(c);
}

} // namespace

namespace {

// Texts cut, spliced and with bytes changed at random (fixed seed) from a
// source that uses every kind of statement: each compiles to a code object
// or fails cleanly, and nothing reads outside the text.
TEST(AsmGrammer, MangledTextsCompileOrFailCleanly)
{
    const std::string source =
        "# COMPATIBILITY_3_0_8\n"
        "streamin in0; streamout out0; floatarrayin t[16]; memrefin mr;\n"
        "float a = 1.5, b[4] = rand(-1, 1), c = {1, 2, 3, 0x3f800000}; double d = 1e-3; int i = 0x10;\n"
        "bool f[2] = {true, 0, 1, false}; __const p_x;\n"
        "x86_32; stage 0; movaps xmm0, in0; x86_64; mov rax, 0x0123456789ABCDEF; x86;\n"
        "stage 2; l: addps xmm0, [eax+ebx*4+p_x-8]; mulps xmm0, b[ecx*4+2]; /* c */ jnz l;\n"
        "fld st(3); fadd st(0), st(1); dfld d; cmpps xmm1, xmm2, 0x7; shufps xmm0, xmm0, 0x1B;\n"
        "mov eax, p_x+4; call esi; jmp l; // end\n";
    // The fixed seed gives the same build the same texts on every run, so a failure can be
    // repeated. Adding or dropping a draw changes all the texts after it.
    std::mt19937 random(20261215);
    // Mostly characters that occur in real tokens, so a changed byte often leaves a text that is
    // nearly valid and gets further into the parser.
    const std::string alphabet = "abcdefxmrst0123456789_[]{}(),;:=+-*#/ \n\"x";
    for (int round = 0; round < 400; ++round) {
        // Each round starts again from the whole source, so edits do not pile up beyond the one to
        // four of the round.
        std::string text = source;
        int edits = 1 + static_cast<int>(random() % 4);
        // A cut at position 0 empties the text; the check then ends the edits before the remainder
        // below would divide by zero.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            size_t at = random() % text.size();
            switch (random() % 4) {
            case 0: text.resize(at); break;
            case 1: text[at] = alphabet[random() % alphabet.size()]; break;
            // Near the end fewer than the drawn 1 to 12 characters may remain; erase stops at the
            // end of the string, as substr does below.
            case 2: text.erase(at, 1 + random() % 12); break;
            default: text.insert(at, source.substr(random() % source.size(), 1 + random() % 20)); break;
            }
        }
        // Neither the source nor the alphabet holds a zero byte, so c_str() hands over the whole
        // edited text.
        std::unique_ptr<CAsmCode> code = Assemble(text.c_str(), 1 + static_cast<int>(random() % 2));
        if (code->IsCompileFailed()) {
            // Statements ahead of the fault may have been valid, yet a failed compile must leave
            // no code in stage 1 and no variables.
            EXPECT_EQ(code->GetStageSize(1), 0u) << text;
            EXPECT_EQ(code->GetVariableCount(), 0) << text;
        }
    }
}

// Long runs that a careless reader would scan quadratically or recurse on.
TEST(AsmGrammer, LongRunsFinish)
{
    // Declared and then used in one row, so both the declaration and the later lookup have to read
    // all 200,000 characters.
    const std::string longName(200000, 'a');
    const std::pair<std::string, bool> cases[] = {
        {"float " + longName + "; movaps xmm0, " + longName + ";", true},
        {"mov eax, " + std::string(200000, '9') + ";", false},
        {"mov eax, " + std::string(100000, '[') + ";", false},
        {std::string(100000, '{'), false},
        {"float x = {" + std::string(100000, '1') + ";", false},
        {"ret; /*" + std::string(200000, '*'), false},
        {std::string(50000, '\n') + "ret;" + std::string(50000, ' '), true},
    };
    // No time is measured here: a quadratic scan would show only as a very slow run. The message
    // is cut to 40 characters to keep the long texts out of the log.
    for (const auto& [text, accepted] : cases)
        EXPECT_EQ(!Assemble(text.c_str())->IsCompileFailed(), accepted) << text.substr(0, 40);
}

} // namespace
