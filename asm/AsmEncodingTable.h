#pragma once

// The instruction table: one row per mnemonic and operand form, in the
// order in which the grammar tries the forms of a mnemonic. The rows of one
// mnemonic stand together. The grammar reads the forms from it and the
// encoder writes each row's bytes.

#include <cstddef>
#include <span>
#include <string_view>

#include "platform/WinTypes.h"

// Operand forms. r32 is a 32-bit register, r64 a 64-bit one, xmm an SSE
// register, m the memory operand, r/m32 an r32 or m, xmm/m an xmm or m,
// r32/64 either register name; st is st(i), st0 the written st(0).
enum class AsmForm : BYTE {
    NoOperands,
    RM32,
    M,
    Imm32,
    Label,
    St,
    R32_RM32,
    RM32_R32,
    RM32_CL,
    CL_RM32,
    R32_Imm32,
    RM32_Imm8,
    RM32_Imm32,
    R32_RM32_Imm32,
    Xmm_Xmm,
    Xmm_M,
    Xmm_XmmM,
    M_Xmm,
    XmmM_Xmm,
    Xmm_RM32,
    RM32_Xmm,
    R32_XmmM,
    Xmm_Imm8,
    Xmm_XmmM_Imm3,
    Xmm_XmmM_Imm8,
    St0_St,
    St_St0,
    RM3264,
    R64_RM64,
    RM64_R64,
    R64_Imm64,
    RM64_Imm32,
    R64_RM32,
    RM3264_Imm32,
    R3264_RM3264,
    RM3264_R3264,
};

inline constexpr size_t kAsmFormCount = static_cast<size_t>(AsmForm::RM3264_R3264) + 1;

// The operand mode in which the grammar tries a form ("cmp" and "mov" have
// other forms for 64-bit code).
enum class AsmFormMode : BYTE { AnyMode, Mode32, Mode64 };

// What follows the opcode.
enum class AsmModRM : BYTE {
    OpcodeOnly, // the opcode is the whole instruction (before an immediate)
    R,          // /r: reg = first register, r/m = second register or memory
    RSecond,    // /r: reg = second register, r/m = first register or memory
    RBoth,      // /r: reg and r/m both the first register
    Digit,      // /n: reg = ext, r/m = first register or memory
    PlusReg,    // first register number added to the last opcode byte
    PlusSt,     // x87 index added to the last opcode byte
    PushPop,    // register: registerOpcode + its number; memory: /n
};

enum class AsmImm : BYTE {
    NoImm,
    Ib,        // low 8 bits of the immediate
    Id,        // 32 bits, or a 32-bit symbol fix-up
    Iq,        // 64 bits, or a 64-bit symbol fix-up
    Rel32,     // rel32 field to the jump label
    Predicate, // the row's fixed compare predicate byte
};

struct AsmEncoding {
    std::string_view mnemonic;
    AsmForm form;
    AsmFormMode mode;
    BYTE prefix; // 0, the mandatory prefix 66, F2 or F3, or REX.W 48
    WORD opcode; // one byte, or two (0F xx, or a fixed x87 pair D9 F0)
    AsmModRM modrm;
    BYTE ext = 0; // the /n of Digit and PushPop
    AsmImm imm = AsmImm::NoImm;
    BYTE predicate = 0;      // for Predicate
    BYTE registerOpcode = 0; // for PushPop
};

// All rows.
std::span<const AsmEncoding> AsmEncodingTable();

// The rows of one mnemonic, in the order the grammar tries them; empty for
// a word that is no mnemonic.
std::span<const AsmEncoding> FindMnemonicForms(std::string_view mnemonic);
