#pragma once

// The operand actions and the encoding action of instruction statements.
// The grammar calls the operand actions while it reads one instruction's
// operands (each receives the text its part matched); the instruction's
// form then calls Encode with its row of the instruction table, which
// appends the whole instruction to the emitter in one go.

#include <string>
#include <string_view>

#include "asm/AsmEncodingTable.h"
#include "asm/AsmOperandState.h"
#include "asm/IAsmEmitter.h"

class CAsmEncoder {
public:
    // emitter: borrowed, set before any encoding action runs.
    explicit CAsmEncoder(IAsmEmitter* emitter = nullptr) : m_emitter(emitter) {}

    void SetEmitter(IAsmEmitter* emitter) { m_emitter = emitter; }

    // Operand actions.
    void ResetStatement();
    void SetRegister1(std::string_view name);
    void SetRegister2(std::string_view name);
    void SetStIndex(std::string_view digit);
    void SetImmediate(std::string_view number);
    void SetImmediateSymbol(std::string_view name);
    void SetJumpLabel(std::string_view name);
    void SetLabelName(std::string_view name);
    void BeginMemory();
    void SetMemoryVariable(std::string_view name);
    void SetBase(std::string_view name);
    void SetIndex(std::string_view name);
    void SetScale(std::string_view scale);
    void SetByteOffset();
    void SetDisplacement(std::string_view number);
    void SetMemorySymbol(std::string_view name);

    // The encoding action of one mnemonic and form.
    void Encode(const AsmEncoding& row);

    // ModR/M byte for the register field value reg and the register
    // operand, or for the memory operand when operand is kNoRegister; then
    // the SIB byte and the 32-bit field the memory operand needs.
    void EmitModRM(BYTE reg, BYTE operand);

    const AsmOperandState& Operands() const { return m_operands; }
    const std::string& LabelName() const { return m_labelName; }

private:
    void EmitOpcode(WORD opcode, BYTE addend);
    void EmitImmediate(const AsmEncoding& row);

    IAsmEmitter* m_emitter;
    AsmOperandState m_operands;
    bool m_byteOffset = false; // the displacement is in bytes, not elements
    std::string m_labelName;
};
