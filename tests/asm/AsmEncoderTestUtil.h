/*
 * Turns a recorded list of operand actions into calls on a CAsmEncoder and gives the tests a table
 * row to encode with, a test name and readable bytes. FindRow picks the row, ApplyActions puts the
 * operands into the encoder, and the caller then runs the encoding itself, so the same operands
 * can be tried with any row. HexBytes shows the resulting bytes as text for comparisons and
 * failure messages.
 */
#pragma once

// Drives the encoder the way the grammar does: a list of operand actions
// with the texts they receive, then the encoding action of one row.

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "asm/CAsmEncoder.h"
#include "tests/asm/AsmTestSink.h"

struct AsmAction {
    // Begin and ByteOff carry no text that is used; ApplyActions calls their setters without an
    // argument.
    enum Kind { Reg1, Reg2, St, Imm, ImmSym, Jump, Var, Begin, Base, Index, Scale, ByteOff, Disp, Sym } kind;
    std::string text;
};

inline const AsmEncoding* FindRow(std::string_view mnemonic, AsmForm form)
{
    // An unknown mnemonic gives an empty range, so it ends in null just like a form the mnemonic
    // lacks.
    for (const AsmEncoding& row : FindMnemonicForms(mnemonic)) {
        if (row.form == form)
            return &row;
    }
    return nullptr;
}

inline void ApplyActions(CAsmEncoder& encoder, const std::vector<AsmAction>& actions)
{
    // One encoder serves many statements, so operands left by the previous one must be cleared
    // first.
    encoder.ResetStatement();
    // The order is the order of the text: x[ecx*8+4] comes as Var, Begin, Index, Scale, Disp.
    for (const AsmAction& a : actions) {
        switch (a.kind) {
        case AsmAction::Reg1: encoder.SetRegister1(a.text); break;
        case AsmAction::Reg2: encoder.SetRegister2(a.text); break;
        case AsmAction::St: encoder.SetStIndex(a.text); break;
        case AsmAction::Imm: encoder.SetImmediate(a.text); break;
        case AsmAction::ImmSym: encoder.SetImmediateSymbol(a.text); break;
        case AsmAction::Jump: encoder.SetJumpLabel(a.text); break;
        case AsmAction::Var: encoder.SetMemoryVariable(a.text); break;
        case AsmAction::Begin: encoder.BeginMemory(); break;
        case AsmAction::Base: encoder.SetBase(a.text); break;
        case AsmAction::Index: encoder.SetIndex(a.text); break;
        case AsmAction::Scale: encoder.SetScale(a.text); break;
        case AsmAction::ByteOff: encoder.SetByteOffset(); break;
        case AsmAction::Disp: encoder.SetDisplacement(a.text); break;
        case AsmAction::Sym: encoder.SetMemorySymbol(a.text); break;
        }
    }
}

// A test name from a statement text: its letters and digits, plus the
// case's index so that names stay unique.
inline std::string CaseName(const char* source, size_t index)
{
    // A run of other characters becomes one underscore and leading ones are dropped: "mov eax,
    // [ebx+8]" with index 3 gives mov_eax_ebx_8_3.
    std::string name;
    for (const char* p = source; *p; ++p) {
        // isalnum is undefined for negative values, which a plain char may hold, hence the cast.
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name += *p;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    return name + std::to_string(index);
}

// Covers the half-open range from..to, cut off at the end of the vector; the bytes 0F, 58, C1 give
// "0F 58 C1".
inline std::string HexBytes(const std::vector<BYTE>& bytes, size_t from = 0, size_t to = std::string::npos)
{
    std::string text;
    // Room for a space, two digits and the terminating zero.
    char buffer[4];
    for (size_t i = from; i < bytes.size() && i < to; ++i) {
        std::snprintf(buffer, sizeof buffer, "%s%02X", text.empty() ? "" : " ", bytes[i]);
        text += buffer;
    }
    return text;
}
