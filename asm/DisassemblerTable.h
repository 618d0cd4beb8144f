#pragma once

// The decode table of the disassembler: exactly the instructions that the
// encoder produces, one row per opcode (or ModR/M selection) and mnemonic.

#include "platform/WinTypes.h"

#include <span>

// Operand forms; the number is the form's number in the decode rules. What
// follows the opcode and how it prints: r/m is the ModR/M operand, reg the
// ModR/M register field. Form 7 (reg32,imm32) is used by no opcode.
enum class DisasmForm : BYTE {
    Imm32 = 0,           // imm32 (jumps and calls: the rel32 displacement)
    RM32 = 1,            // r/m32
    R32_RM32 = 2,        // reg32,r/m32
    RM32_R32 = 3,        // r/m32,reg32
    RM32_CL = 4,         // r/m32,cl
    RM32_Imm8 = 5,       // r/m32,imm8
    RM32_Imm32 = 6,      // r/m32,imm32
    R32_RM32_Imm32 = 8,  // reg32,r/m32,imm32
    R32_RMXmm = 9,       // reg32,r/m-xmm
    Xmm_RMXmm = 11,      // xmm,r/m-xmm (10 and 12 are its register-only and memory-only rows)
    RMXmm_Xmm = 13,      // r/m-xmm,xmm (14: memory-only rows)
    Xmm_RMXmm_Imm8 = 15, // xmm,r/m-xmm,imm8 (also 16)
    RMXmm_Imm8 = 17,     // r/m-xmm,imm8
    Xmm_RM32 = 18,       // xmm,r/m32
    RM32_Xmm = 19,       // r/m32,xmm
    RMSt = 20,           // r/m-st
    RMSt_St0 = 21,       // r/m-st,st(0)
    CL_RM32,             // cl,r/m32: the encoder's 8-bit move into cl
    Fixed,               // no operands: the mnemonic is the whole text ("cdq;")
    PlusReg,             // register in the opcode's low three bits ("push ebp;")
};

// Which ModR/M bytes a row takes.
enum class DisasmModRM : BYTE {
    None,     // no ModR/M byte follows
    Any,      // any ModR/M byte
    Register, // mod 3 only
    Memory,   // mod 0 to 2 only
    Range,    // ModR/M byte in [low, high] (x87 register rows)
};

struct DisasmRow {
    BYTE prefix; // 0, or 66, F2, F3: only directly before 0F
    bool escape; // 0F opcode
    BYTE opcode; // PlusReg rows: the opcode with low three bits 0
    DisasmModRM modrm;
    signed char reg; // required register field, -1 for any
    BYTE low;        // Range rows
    BYTE high;
    const char* mnemonic;
    DisasmForm form;
};

std::span<const DisasmRow> DisassemblerTable();
