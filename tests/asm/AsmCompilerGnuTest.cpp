// Whole texts through the assembler, compared byte for byte with GNU as on
// the same program in its Intel syntax, forced to the same encodings
// ({load}, {disp32}, immediates that need 32 bits). The cases exercise
// what the grammar decides: the form chosen, the parts of an address in
// any order, element indexes of variables, and jumps to labels.

#include <string>

#include <gtest/gtest.h>

#include "tests/asm/AsmCompileUtil.h"
#include "tests/asm/GnuBinutils.h"

namespace {

struct GnuCase {
    const char* ours;
    const char* gnu; // lines separated by "\n"
    int target = CAsmCode::kTargetX86;
};

// Every case declares x (float, bound to data offset 0x3000) and d
// (double, bound to 0x3010).
const GnuCase kCases[] = {
    {"add eax, ebx; add [ebp+8], eax; add ecx, 0x12345;",
     "{load} add eax, ebx\n{disp32} add [ebp+8], eax\nadd ecx, 0x12345"},
    {"mov eax, [ebx*4+eax+8]; mov eax, [8+eax+ebx*4]; mov eax, [eax+8+ebx*4]; mov eax, [4*ebx+eax-8];",
     "{disp32} mov eax, [eax+ebx*4+8]\n{disp32} mov eax, [eax+ebx*4+8]\n{disp32} mov eax, [eax+ebx*4+8]\n"
     "{disp32} mov eax, [eax+ebx*4-8]"},
    {"mov eax, [esp]; mov eax, [eax]; mov eax, [4*ebx]; mov eax, [ebx*0x2+esp]; mov eax, [0x10+esi];",
     "mov eax, [esp]\nmov eax, [eax]\nmov eax, [ebx*4]\nmov eax, [esp+ebx*2]\n{disp32} mov eax, [esi+0x10]"},
    {"movaps xmm0, x; movaps xmm1, x[2]; movsd xmm2, d[1]; mov eax, x[ecx*8+4]; mov eax, x[3 byte];"
     "mov eax, x[2+esi];",
     "{disp32} movaps xmm0, [ebp+0x3000]\n{disp32} movaps xmm1, [ebp+0x3008]\n"
     "{disp32} movsd xmm2, [ebp+0x3018]\n{disp32} mov eax, [ebp+ecx*8+0x3010]\n"
     "{disp32} mov eax, [ebp+0x3003]\n{disp32} mov eax, [ebp+esi+0x3008]"},
    {"l: ret; jz l; jmp f; call f; jnbe l; f: ret;",
     "l: ret\n{disp32} jz l\n{disp32} jmp f\n{disp32} call f\n{disp32} ja l\nf: ret"},
    {"fadd st(0), st(1); fadd st(1), st(0); fadd x; dfadd d; fld st ( 3 ); fistp x; faddp st(2), st(0);",
     "fadd st, st(1)\nfadd st(1), st\n{disp32} fadd DWORD PTR [ebp+0x3000]\n"
     "{disp32} fadd QWORD PTR [ebp+0x3010]\nfld st(3)\n{disp32} fistp DWORD PTR [ebp+0x3000]\nfaddp st(2), st"},
    {"shufps xmm0, xmm1, 0x1B; cmpps xmm0, xmm1, 0x7; cmpnltps xmm3, x; pslld xmm2, 4; comid xmm0, xmm1;",
     "shufps xmm0, xmm1, 0x1B\ncmpps xmm0, xmm1, 7\n{disp32} cmpnltps xmm3, [ebp+0x3000]\npslld xmm2, 4\n"
     "comisd xmm0, xmm1"},
    {"mov cl, [eax]; mov [eax], cl; push x; imul eax, ebx, 0x12345; shl x, 3; test eax, ebx;",
     "mov cl, [eax]\nmov [eax], cl\n{disp32} push DWORD PTR [ebp+0x3000]\nimul eax, ebx, 0x12345\n"
     "{disp32} shl DWORD PTR [ebp+0x3000], 3\ntest eax, ebx"},
    {"mov rbp, rdx; cmp rax, [rbx]; push rsi;", "{load} mov ebp, edx\n{load} cmp eax, [ebx]\npush esi"},
    {"mov rbp, rdx; cmp rax, [rbx]; x86_64; mov rax, 0x0123456789ABCDEF; movsxd rax, ecx;",
     "{load} mov rbp, rdx\n{load} cmp rax, [rbx]\nmovabs rax, 0x0123456789ABCDEF\nmovsxd rax, ecx",
     CAsmCode::kTargetX64},
};

TEST(AsmCompilerGnu, TextsAssembleAsGnuAsDoes)
{
    if (!GnuBinutilsAvailable())
        GTEST_SKIP() << "GNU binutils are not installed";
    for (const GnuCase& c : kCases) {
        std::unique_ptr<CAsmCode> code = Assemble((std::string("float x; double d;") + c.ours).c_str(), c.target);
        ASSERT_FALSE(code->IsCompileFailed()) << c.ours;
        code->BindVariable("x", 0x3000);
        code->BindVariable("d", 0x3010);
        GnuAssembly gnu = GnuAssemble(c.gnu, c.target == CAsmCode::kTargetX64);
        ASSERT_EQ(gnu.errors, "") << c.gnu;
        std::vector<BYTE> ours(code->GetStageCode(1), code->GetStageCode(1) + code->GetStageSize(1));
        EXPECT_EQ(ours, gnu.text) << c.ours << "\nours: " << StageHex(*code);
    }
}

} // namespace
