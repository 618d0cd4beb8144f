/*
 * Holds, as constant data, the instructions that the disassembler can name, one row per encoding
 * pattern. Small constexpr builders fill in the match fields, so a row states little more than
 * what sets it apart: prefix, 0x0F escape, opcode and what its ModR/M byte must look like.
 * DisassembleInstruction gets the rows from DisassemblerTable, searches them from the top and
 * takes the first that fits, so their order is part of the data. The form of the chosen row then
 * tells which operands are read and printed, and a pattern without a row ends as an unknown
 * opcode.
 */
#include "asm/DisassemblerTable.h"

namespace {

using F = DisasmForm;
using M = DisasmModRM;

// One-byte opcodes.
constexpr DisasmRow Plain(BYTE op, const char* mnemonic, F form)
{
    // M::None makes the decoder take no ModR/M byte, so an immediate starts right after the
    // opcode: 0xE8 0x10 0x00 0x00 0x00 prints "call 16;". With PlusReg the opcode given here must
    // have its low three bits clear, because Matches masks them out of the code byte: the 0x50 row
    // serves 0x50 to 0x57. The reg value -1 accepts any reg field, and the two zeros are bounds
    // that only M::Range rows use.
    return {0, false, op, M::None, -1, 0, 0, mnemonic, form};
}
// For opcodes whose reg field names an operand, so one row serves all eight registers and both
// memory and register forms. The form decides which field prints first: ModR/M 0xC1 has reg 0 and
// rm 1, so 0x89 0xC1 prints "mov ecx,eax;" and 0x8B 0xC1 prints "mov eax,ecx;".
constexpr DisasmRow Rm(BYTE op, const char* mnemonic, F form)
{
    return {0, false, op, M::Any, -1, 0, 0, mnemonic, form};
}
// For opcodes that are shared by several instructions and told apart by the reg field. ModR/M 0xE8
// has mod 3, reg 5 and rm 0, so 0x81 0xE8 0x10 0x00 0x00 0x00 prints "sub eax,16;". A reg value
// that has no row, such as 2 or 3 under 0x81, gives the unknown-opcode text. In the two "cl" rows
// reg 1 is the register cl itself, which the form then prints as a fixed name.
constexpr DisasmRow Ext(BYTE op, int reg, const char* mnemonic, F form)
{
    return {0, false, op, M::Any, static_cast<signed char>(reg), 0, 0, mnemonic, form};
}
// Like Ext, but a ModR/M byte with mod 3 is refused. Without that, 0xDA 0xC1 (mod 3, reg 0) would
// be listed as "fiadd" with a register operand, a form the processor does not have. The operand
// still uses RMSt, because OperandText prints memory whenever mod is not 3; the operand size shows
// only in the mnemonic, as in "fld" under 0xD9 and "dfld" under 0xDD.
constexpr DisasmRow MemExt(BYTE op, int reg, const char* mnemonic, F form)
{
    return {0, false, op, M::Memory, static_cast<signed char>(reg), 0, 0, mnemonic, form};
}
// Compares the whole ModR/M byte with low and high, both included, so reg can stay -1. The x87
// ranges span eight values with mod 3 and one reg value, leaving the low three bits to select the
// stack register: 0xDC 0xE9 falls in 0xE8 to 0xEF and prints "fsub" with register 1 and then
// register 0.
constexpr DisasmRow Range(BYTE op, BYTE low, BYTE high, const char* mnemonic, F form)
{
    return {0, false, op, M::Range, -1, low, high, mnemonic, form};
}
// A range of a single byte, for instructions whose ModR/M byte is really a second opcode byte. The
// text must bring its own ';', since the decoder adds nothing to Fixed rows. The byte should be
// 0xC0 or above: DecodeModRM runs here too, and with a smaller value it could consume SIB or
// displacement bytes.
constexpr DisasmRow Fixed(BYTE op, BYTE modrm, const char* text)
{
    return Range(op, modrm, modrm, text, F::Fixed);
}

// 0F opcodes, after an optional prefix.
constexpr DisasmRow Esc(BYTE prefix, BYTE op, const char* mnemonic, F form, M modrm = M::Any)
{
    // A prefix of 0 means that none may be present, so the same opcode can appear once per prefix:
    // 0x0F 0x58 is "addps" and 0x66 0x0F 0x58 is "addpd". The modrm argument splits opcodes that
    // mean different things for registers and memory: 0x0F 0x12 with ModR/M 0xC1 is "movhlps",
    // with 0x00 it is "movlps".
    return {prefix, true, op, modrm, -1, 0, 0, mnemonic, form};
}
// Two-byte opcodes without a ModR/M byte. The conditional jumps print their 32-bit displacement as
// it stands, counted from the end of the instruction: 0x0F 0x84 0xFA 0xFF 0xFF 0xFF prints "je
// -6;", a six-byte jump to itself.
constexpr DisasmRow EscPlain(BYTE op, const char* mnemonic, F form)
{
    return {0, true, op, M::None, -1, 0, 0, mnemonic, form};
}
// The shifts by a constant: reg selects the operation, so the register shifted is in rm, and mod
// must be 3. In 0x66 0x0F 0x72 0xD1 0x04 the byte 0xD1 has reg 2 and rm 1, which gives "psrld" of
// SSE register 1 by 4.
constexpr DisasmRow EscExt(BYTE prefix, BYTE op, int reg, const char* mnemonic, F form)
{
    return {prefix, true, op, M::Register, static_cast<signed char>(reg), 0, 0, mnemonic, form};
}

// When patterns overlap, the narrower row must come first: 0xD9 0xC9 has to meet "fxch;" before
// the range 0xC8 to 0xCF. A row whose form is neither PlusReg nor Fixed needs that form in the
// disassembler's kForms. The subtract and divide names really do swap: reg 4 is "fsub" under 0xD8,
// but 0xE0 to 0xE7 under 0xDC and 0xDE are the reversed forms, so the rows must not be aligned
// with each other.
constexpr DisasmRow kRows[] = {
    // General-purpose instructions.
    Rm(0x01, "add", F::RM32_R32),
    Rm(0x09, "or", F::RM32_R32),
    Rm(0x21, "and", F::RM32_R32),
    Rm(0x29, "sub", F::RM32_R32),
    Rm(0x31, "xor", F::RM32_R32),
    Rm(0x39, "cmp", F::RM32_R32),
    Rm(0x85, "test", F::RM32_R32),
    Rm(0x89, "mov", F::RM32_R32),
    Rm(0x03, "add", F::R32_RM32),
    Rm(0x0B, "or", F::R32_RM32),
    Rm(0x23, "and", F::R32_RM32),
    Rm(0x2B, "sub", F::R32_RM32),
    Rm(0x33, "xor", F::R32_RM32),
    Rm(0x3B, "cmp", F::R32_RM32),
    Rm(0x87, "xchg", F::R32_RM32),
    Rm(0x8B, "mov", F::R32_RM32),
    // The 8-bit moves of "cl": the language names the other operand by the
    // 32-bit register of the same number, and so does the listing.
    Ext(0x8A, 1, "mov", F::CL_RM32),
    Ext(0x88, 1, "mov", F::RM32_CL),
    Plain(0x50, "push", F::PlusReg),
    Plain(0x58, "pop", F::PlusReg),
    Plain(0x68, "push", F::Imm32),
    Plain(0xE8, "call", F::Imm32),
    Plain(0xE9, "jmp", F::Imm32),
    Rm(0x69, "imul", F::R32_RM32_Imm32),
    Ext(0x81, 0, "add", F::RM32_Imm32),
    Ext(0x81, 1, "or", F::RM32_Imm32),
    Ext(0x81, 4, "and", F::RM32_Imm32),
    Ext(0x81, 5, "sub", F::RM32_Imm32),
    Ext(0x81, 6, "xor", F::RM32_Imm32),
    Ext(0x81, 7, "cmp", F::RM32_Imm32),
    Ext(0x8F, 0, "pop", F::RM32),
    Plain(0x99, "cdq;", F::Fixed),
    Plain(0xC3, "ret;", F::Fixed),
    Ext(0xC1, 4, "shl", F::RM32_Imm8),
    Ext(0xC1, 5, "shr", F::RM32_Imm8),
    Ext(0xC1, 7, "sar", F::RM32_Imm8),
    Ext(0xC7, 0, "mov", F::RM32_Imm32),
    Ext(0xD3, 4, "shl", F::RM32_CL),
    Ext(0xD3, 5, "shr", F::RM32_CL),
    Ext(0xD3, 7, "sar", F::RM32_CL),
    Ext(0xF7, 0, "test", F::RM32_Imm32),
    Ext(0xF7, 4, "mul", F::RM32),
    Ext(0xF7, 5, "imul", F::RM32),
    Ext(0xF7, 7, "idiv", F::RM32),
    Ext(0xFF, 0, "inc", F::RM32),
    Ext(0xFF, 1, "dec", F::RM32),
    Ext(0xFF, 2, "call", F::RM32),
    Ext(0xFF, 4, "jmp", F::RM32),
    Ext(0xFF, 6, "push", F::RM32),

    // x87 instructions. The register forms come before the memory forms of
    // the same opcode; the integer and register-field rows that the encoder
    // writes only with a memory operand take only that.
    Ext(0xD8, 0, "fadd", F::RMSt),
    Ext(0xD8, 1, "fmul", F::RMSt),
    Ext(0xD8, 4, "fsub", F::RMSt),
    Ext(0xD8, 5, "fsubr", F::RMSt),
    Ext(0xD8, 6, "fdiv", F::RMSt),
    Ext(0xD8, 7, "fdivr", F::RMSt),
    Fixed(0xD9, 0xC9, "fxch;"),
    Range(0xD9, 0xC8, 0xCF, "fxch", F::RMSt),
    Fixed(0xD9, 0xE8, "fld1;"),
    Fixed(0xD9, 0xE9, "fldl2t;"),
    Fixed(0xD9, 0xEA, "fldl2e;"),
    Fixed(0xD9, 0xEB, "fldpi;"),
    Fixed(0xD9, 0xEC, "fldlg2;"),
    Fixed(0xD9, 0xED, "fldln2;"),
    Fixed(0xD9, 0xEE, "fldz;"),
    Fixed(0xD9, 0xF0, "f2xm1;"),
    Fixed(0xD9, 0xF1, "fyl2x;"),
    Fixed(0xD9, 0xF2, "fptan;"),
    Fixed(0xD9, 0xF4, "fxtract;"),
    Fixed(0xD9, 0xF5, "fprem1;"),
    Fixed(0xD9, 0xF8, "fprem;"),
    Fixed(0xD9, 0xF9, "fyl2xp1;"),
    Fixed(0xD9, 0xFA, "fsqrt;"),
    Fixed(0xD9, 0xFB, "fsincos;"),
    Fixed(0xD9, 0xFC, "frndint;"),
    Fixed(0xD9, 0xFD, "fscale;"),
    Fixed(0xD9, 0xFE, "fsin;"),
    Fixed(0xD9, 0xFF, "fcos;"),
    Ext(0xD9, 0, "fld", F::RMSt),
    MemExt(0xD9, 2, "fst", F::RMSt),
    MemExt(0xD9, 3, "fstp", F::RMSt),
    MemExt(0xDA, 0, "fiadd", F::RMSt),
    MemExt(0xDA, 1, "fimul", F::RMSt),
    MemExt(0xDA, 4, "fisub", F::RMSt),
    MemExt(0xDA, 5, "fisubr", F::RMSt),
    MemExt(0xDA, 6, "fidiv", F::RMSt),
    MemExt(0xDA, 7, "fidivr", F::RMSt),
    Range(0xDB, 0xF0, 0xF7, "fcomi", F::RMSt),
    Range(0xDB, 0xE8, 0xEF, "fucomi", F::RMSt),
    MemExt(0xDB, 0, "fild", F::RMSt),
    MemExt(0xDB, 1, "fisttp", F::RMSt),
    MemExt(0xDB, 2, "fist", F::RMSt),
    MemExt(0xDB, 3, "fistp", F::RMSt),
    Range(0xDC, 0xC0, 0xC7, "fadd", F::RMSt_St0),
    Range(0xDC, 0xC8, 0xCF, "fmul", F::RMSt_St0),
    Range(0xDC, 0xE0, 0xE7, "fsubr", F::RMSt_St0),
    Range(0xDC, 0xE8, 0xEF, "fsub", F::RMSt_St0),
    Range(0xDC, 0xF0, 0xF7, "fdivr", F::RMSt_St0),
    Range(0xDC, 0xF8, 0xFF, "fdiv", F::RMSt_St0),
    MemExt(0xDC, 0, "dfadd", F::RMSt),
    MemExt(0xDC, 1, "dfmul", F::RMSt),
    MemExt(0xDC, 4, "dfsub", F::RMSt),
    MemExt(0xDC, 5, "dfsubr", F::RMSt),
    MemExt(0xDC, 6, "dfdiv", F::RMSt),
    MemExt(0xDC, 7, "dfdivr", F::RMSt),
    Range(0xDD, 0xD0, 0xD7, "fst", F::RMSt),
    Range(0xDD, 0xD8, 0xDF, "fstp", F::RMSt),
    MemExt(0xDD, 0, "dfld", F::RMSt),
    MemExt(0xDD, 2, "dfst", F::RMSt),
    MemExt(0xDD, 3, "dfstp", F::RMSt),
    Fixed(0xDE, 0xC1, "faddp;"),
    Fixed(0xDE, 0xC9, "fmulp;"),
    Fixed(0xDE, 0xE1, "fsubrp;"),
    Fixed(0xDE, 0xE9, "fsubp;"),
    Fixed(0xDE, 0xF1, "fdivrp;"),
    Fixed(0xDE, 0xF9, "fdivp;"),
    Range(0xDE, 0xC0, 0xC7, "faddp", F::RMSt_St0),
    Range(0xDE, 0xC8, 0xCF, "fmulp", F::RMSt_St0),
    Range(0xDE, 0xE0, 0xE7, "fsubrp", F::RMSt_St0),
    Range(0xDE, 0xE8, 0xEF, "fsubp", F::RMSt_St0),
    Range(0xDE, 0xF0, 0xF7, "fdivrp", F::RMSt_St0),
    Range(0xDE, 0xF8, 0xFF, "fdivp", F::RMSt_St0),
    Range(0xDF, 0xF0, 0xF7, "fcomip", F::RMSt),
    Range(0xDF, 0xE8, 0xEF, "fucomip", F::RMSt),

    // SSE: 0F without prefix.
    Esc(0, 0x10, "movups", F::Xmm_RMXmm),
    Esc(0, 0x11, "movups", F::RMXmm_Xmm),
    Esc(0, 0x28, "movaps", F::Xmm_RMXmm),
    Esc(0, 0x29, "movaps", F::RMXmm_Xmm),
    Esc(0, 0x12, "movhlps", F::Xmm_RMXmm, M::Register),
    Esc(0, 0x16, "movlhps", F::Xmm_RMXmm, M::Register),
    Esc(0, 0x12, "movlps", F::Xmm_RMXmm, M::Memory),
    Esc(0, 0x16, "movhps", F::Xmm_RMXmm, M::Memory),
    Esc(0, 0x13, "movlps", F::RMXmm_Xmm, M::Memory),
    Esc(0, 0x17, "movhps", F::RMXmm_Xmm, M::Memory),
    Esc(0, 0x14, "unpcklps", F::Xmm_RMXmm),
    Esc(0, 0x15, "unpckhps", F::Xmm_RMXmm),
    Esc(0, 0x2E, "ucomis", F::Xmm_RMXmm),
    Esc(0, 0x2F, "comis", F::Xmm_RMXmm),
    Esc(0, 0x51, "sqrtps", F::Xmm_RMXmm),
    Esc(0, 0x53, "rcpps", F::Xmm_RMXmm),
    Esc(0, 0x54, "andps", F::Xmm_RMXmm),
    Esc(0, 0x55, "andnps", F::Xmm_RMXmm),
    Esc(0, 0x56, "orps", F::Xmm_RMXmm),
    Esc(0, 0x57, "xorps", F::Xmm_RMXmm),
    Esc(0, 0x58, "addps", F::Xmm_RMXmm),
    Esc(0, 0x59, "mulps", F::Xmm_RMXmm),
    Esc(0, 0x5A, "cvtps2pd", F::Xmm_RMXmm),
    Esc(0, 0x5B, "cvtdq2ps", F::Xmm_RMXmm),
    Esc(0, 0x5C, "subps", F::Xmm_RMXmm),
    Esc(0, 0x5D, "minps", F::Xmm_RMXmm),
    Esc(0, 0x5E, "divps", F::Xmm_RMXmm),
    Esc(0, 0x5F, "maxps", F::Xmm_RMXmm),
    EscPlain(0x31, "rdtsc;", F::Fixed),
    Esc(0, 0x40, "cmovo", F::R32_RM32),
    Esc(0, 0x41, "cmovno", F::R32_RM32),
    Esc(0, 0x42, "cmovb", F::R32_RM32),
    Esc(0, 0x43, "cmovae", F::R32_RM32),
    Esc(0, 0x44, "cmove", F::R32_RM32),
    Esc(0, 0x45, "cmovne", F::R32_RM32),
    Esc(0, 0x46, "cmovna", F::R32_RM32),
    Esc(0, 0x47, "cmova", F::R32_RM32),
    Esc(0, 0x48, "cmovs", F::R32_RM32),
    Esc(0, 0x49, "cmovns", F::R32_RM32),
    Esc(0, 0x4A, "cmovp", F::R32_RM32),
    Esc(0, 0x4B, "cmovpo", F::R32_RM32),
    Esc(0, 0x4C, "cmovl", F::R32_RM32),
    Esc(0, 0x4D, "cmovnl", F::R32_RM32),
    Esc(0, 0x4E, "cmovle", F::R32_RM32),
    Esc(0, 0x4F, "cmovg", F::R32_RM32),
    EscPlain(0x80, "jo", F::Imm32),
    EscPlain(0x81, "jno", F::Imm32),
    EscPlain(0x82, "jc", F::Imm32),
    EscPlain(0x83, "jae", F::Imm32),
    EscPlain(0x84, "je", F::Imm32),
    EscPlain(0x85, "jne", F::Imm32),
    EscPlain(0x86, "jbe", F::Imm32),
    EscPlain(0x87, "ja", F::Imm32),
    EscPlain(0x88, "js", F::Imm32),
    EscPlain(0x89, "jns", F::Imm32),
    EscPlain(0x8A, "jp", F::Imm32),
    EscPlain(0x8B, "jnp", F::Imm32),
    EscPlain(0x8C, "jl", F::Imm32),
    EscPlain(0x8D, "jge", F::Imm32),
    EscPlain(0x8E, "jle", F::Imm32),
    EscPlain(0x8F, "jg", F::Imm32),
    Esc(0, 0xAF, "imul", F::R32_RM32),
    Esc(0, 0xC2, "cmpps", F::Xmm_RMXmm_Imm8),
    Esc(0, 0xC6, "shufps", F::Xmm_RMXmm_Imm8),

    // SSE2: 66 0F.
    Esc(0x66, 0x10, "movupd", F::Xmm_RMXmm),
    Esc(0x66, 0x11, "movupd", F::RMXmm_Xmm),
    Esc(0x66, 0x28, "movapd", F::Xmm_RMXmm),
    Esc(0x66, 0x29, "movapd", F::RMXmm_Xmm),
    Esc(0x66, 0x12, "movlpd", F::Xmm_RMXmm, M::Memory),
    Esc(0x66, 0x13, "movlpd", F::RMXmm_Xmm, M::Memory),
    Esc(0x66, 0x16, "movhpd", F::Xmm_RMXmm, M::Memory),
    Esc(0x66, 0x17, "movhpd", F::RMXmm_Xmm, M::Memory),
    Esc(0x66, 0x2E, "ucomid", F::Xmm_RMXmm),
    Esc(0x66, 0x2F, "comid", F::Xmm_RMXmm),
    Esc(0x66, 0x51, "sqrtpd", F::Xmm_RMXmm),
    Esc(0x66, 0x54, "andpd", F::Xmm_RMXmm),
    Esc(0x66, 0x55, "andnpd", F::Xmm_RMXmm),
    Esc(0x66, 0x56, "orpd", F::Xmm_RMXmm),
    Esc(0x66, 0x57, "xorpd", F::Xmm_RMXmm),
    Esc(0x66, 0x58, "addpd", F::Xmm_RMXmm),
    Esc(0x66, 0x59, "mulpd", F::Xmm_RMXmm),
    Esc(0x66, 0x5A, "cvtpd2ps", F::Xmm_RMXmm),
    Esc(0x66, 0x5B, "cvtps2dq", F::Xmm_RMXmm),
    Esc(0x66, 0x5C, "subpd", F::Xmm_RMXmm),
    Esc(0x66, 0x5D, "minpd", F::Xmm_RMXmm),
    Esc(0x66, 0x5E, "divpd", F::Xmm_RMXmm),
    Esc(0x66, 0x5F, "maxpd", F::Xmm_RMXmm),
    Esc(0x66, 0x66, "pcmpgtd", F::Xmm_RMXmm),
    Esc(0x66, 0x76, "pcmpeqd", F::Xmm_RMXmm),
    Esc(0x66, 0xD2, "psrld", F::Xmm_RMXmm),
    Esc(0x66, 0xDB, "pand", F::Xmm_RMXmm),
    Esc(0x66, 0xDF, "pandn", F::Xmm_RMXmm),
    Esc(0x66, 0xE2, "psrad", F::Xmm_RMXmm),
    Esc(0x66, 0xE6, "cvttpd2dq", F::Xmm_RMXmm),
    Esc(0x66, 0xEB, "por", F::Xmm_RMXmm),
    Esc(0x66, 0xEF, "pxor", F::Xmm_RMXmm),
    Esc(0x66, 0xF2, "pslld", F::Xmm_RMXmm),
    Esc(0x66, 0xF4, "pmuludq", F::Xmm_RMXmm),
    Esc(0x66, 0xFA, "psubd", F::Xmm_RMXmm),
    Esc(0x66, 0xFE, "paddd", F::Xmm_RMXmm),
    Esc(0x66, 0x6E, "movd", F::Xmm_RM32),
    Esc(0x66, 0x7E, "movd", F::RM32_Xmm),
    EscExt(0x66, 0x72, 2, "psrld", F::RMXmm_Imm8),
    EscExt(0x66, 0x72, 4, "psrad", F::RMXmm_Imm8),
    EscExt(0x66, 0x72, 6, "pslld", F::RMXmm_Imm8),
    Esc(0x66, 0xC2, "cmppd", F::Xmm_RMXmm_Imm8),
    Esc(0x66, 0xC6, "shufpd", F::Xmm_RMXmm_Imm8),

    // Scalar moves and conversions: F2 0F and F3 0F.
    Esc(0xF2, 0x10, "movsd", F::Xmm_RMXmm),
    Esc(0xF2, 0x11, "movsd", F::RMXmm_Xmm),
    Esc(0xF3, 0x10, "movss", F::Xmm_RMXmm),
    Esc(0xF3, 0x11, "movss", F::RMXmm_Xmm),
    Esc(0xF2, 0x2A, "cvtsi2sd", F::Xmm_RM32),
    Esc(0xF2, 0x2C, "cvttsd2si", F::R32_RMXmm),
    Esc(0xF2, 0x2D, "cvtsd2si", F::R32_RMXmm),
    Esc(0xF2, 0x5A, "cvtsd2ss", F::Xmm_RMXmm),
    Esc(0xF2, 0xE6, "cvtpd2dq", F::Xmm_RMXmm),
    Esc(0xF3, 0x2A, "cvtsi2ss", F::Xmm_RM32),
    Esc(0xF3, 0x2C, "cvttss2si", F::R32_RMXmm),
    Esc(0xF3, 0x2D, "cvtss2si", F::R32_RMXmm),
    Esc(0xF3, 0x5A, "cvtss2sd", F::Xmm_RMXmm),
    Esc(0xF3, 0x5B, "cvttps2dq", F::Xmm_RMXmm),
    Esc(0xF3, 0xE6, "cvtdq2pd", F::Xmm_RMXmm),
};

} // namespace

// The span refers to the constant array itself, which lives as long as the program's module, so
// callers may keep it and read it from several threads without a lock. It preserves the row order
// on which the first-match search relies.
std::span<const DisasmRow> DisassemblerTable()
{
    return kRows;
}
