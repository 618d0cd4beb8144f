/*
 * Collects the operands of one x86 instruction and then writes its bytes to the emitter. The
 * setters only store into m_operands; nothing is emitted until Encode, which goes through prefix,
 * opcode, ModR/M with its SIB byte and field, and immediate in that order. ResetStatement clears
 * the operand state between statements but leaves the label name, which is kept apart from it.
 * Encode uses the emitter without a null check, so one must be set by then.
 */
#include "asm/CAsmEncoder.h"

namespace {

constexpr BYTE kEbp = 5;
constexpr BYTE kSibFollows = 4; // r/m value that announces a SIB byte
constexpr BYTE kDisp32Only = 5; // r/m (mod 0) or SIB base with no base

// The grammar admits register names only; an unknown text never reaches
// here, but keeps "no register" rather than a wrong one.
BYTE RegisterNumber(std::string_view name)
{
    return FindRegisterNumber(name).value_or(kNoRegister);
}

// The SIB byte stores the scale as a power of two: 8 is 2 to the 3rd, so '8' gives 3. Anything
// unlisted counts as a scale of 1.
BYTE ScaleBits(char scale)
{
    switch (scale) {
    case '2': return 1;
    case '4': return 2;
    case '8': return 3;
    default: return 0;
    }
}

} // namespace

void CAsmEncoder::ResetStatement()
{
    m_operands.Reset();
}

void CAsmEncoder::SetRegister1(std::string_view name)
{
    m_operands.register1 = RegisterNumber(name);
}

void CAsmEncoder::SetRegister2(std::string_view name)
{
    m_operands.register2 = RegisterNumber(name);
}

void CAsmEncoder::SetStIndex(std::string_view digit)
{
    // Only the first character is read and it must be a digit: "3" gives 3.
    m_operands.stIndex = digit.empty() ? kNoRegister : static_cast<BYTE>(digit[0] - '0');
}

void CAsmEncoder::SetImmediate(std::string_view number)
{
    m_operands.immediate = ReadImmediate(number);
}

void CAsmEncoder::SetImmediateSymbol(std::string_view name)
{
    m_operands.immediateSymbol = name;
}

void CAsmEncoder::SetJumpLabel(std::string_view name)
{
    m_operands.jumpLabel = name;
}

void CAsmEncoder::SetLabelName(std::string_view name)
{
    m_labelName = name;
}

void CAsmEncoder::BeginMemory()
{
    m_operands.memory.BeginAddress();
    // Cleared for each address, or a "byte" from an earlier operand would stop the scaling of this
    // one.
    m_byteOffset = false;
}

void CAsmEncoder::SetMemoryVariable(std::string_view name)
{
    m_operands.memory.variable = name;
}

void CAsmEncoder::SetBase(std::string_view name)
{
    m_operands.memory.base = RegisterNumber(name);
}

void CAsmEncoder::SetIndex(std::string_view name)
{
    m_operands.memory.index = RegisterNumber(name);
}

void CAsmEncoder::SetScale(std::string_view scale)
{
    // Scale may be written in hexadecimal: "0x4" is cut to "4", and its first character is kept.
    if (scale.size() > 2 && scale[1] == 'x')
        scale.remove_prefix(2);
    m_operands.memory.scale = scale.empty() ? '1' : scale[0];
}

void CAsmEncoder::SetByteOffset()
{
    m_byteOffset = true;
}

// The variable name and the byte flag must be set before this runs, since both decide the scaling.
void CAsmEncoder::SetDisplacement(std::string_view number)
{
    AsmMemoryOperand& memory = m_operands.memory;
    LONGLONG displacement = ReadDisplacement(number);
    // An element index counts the variable's elements, "byte" counts bytes.
    if (!memory.variable.empty() && !m_byteOffset) {
        int size = m_emitter ? m_emitter->GetVariableElementSize(memory.variable) : 0;
        // Index 3 of a variable with 8-byte elements becomes 24. Without an emitter or a known
        // size, elements count as 4 bytes.
        displacement *= size > 0 ? size : 4;
    }
    // Going through DWORD keeps the low 32 bits, so 4294967295 becomes -1, the same address offset
    // modulo 2^32.
    memory.displacement = static_cast<LONG>(static_cast<DWORD>(displacement));
}

void CAsmEncoder::SetMemorySymbol(std::string_view name)
{
    m_operands.memory.symbol = name;
}

void CAsmEncoder::Encode(const AsmEncoding& row)
{
    const AsmOperandState& ops = m_operands;
    if (row.prefix != 0)
        m_emitter->EmitByte(row.prefix);

    switch (row.modrm) {
    case AsmModRM::OpcodeOnly: EmitOpcode(row.opcode, 0); break;
    case AsmModRM::R:
        EmitOpcode(row.opcode, 0);
        EmitModRM(ops.register1, ops.register2);
        break;
    case AsmModRM::RSecond:
        EmitOpcode(row.opcode, 0);
        // The operands swap places: the second register goes into the reg field and the first
        // becomes the register or memory operand.
        EmitModRM(ops.register2, ops.register1);
        break;
    case AsmModRM::RBoth:
        EmitOpcode(row.opcode, 0);
        EmitModRM(ops.register1, ops.register1);
        break;
    case AsmModRM::Digit:
        EmitOpcode(row.opcode, 0);
        // The reg field carries an opcode extension from the table here, not a register.
        EmitModRM(row.ext, ops.register1);
        break;
    case AsmModRM::PlusReg: EmitOpcode(row.opcode, ops.register1 & 7); break;
    case AsmModRM::PlusSt: EmitOpcode(row.opcode, ops.stIndex); break;
    case AsmModRM::PushPop:
        // A register uses the short opcode with the register number added; otherwise the general
        // opcode with ModR/M encodes the memory operand.
        if (ops.register1 != kNoRegister) {
            EmitOpcode(row.registerOpcode, ops.register1 & 7);
        } else {
            EmitOpcode(row.opcode, 0);
            EmitModRM(row.ext, kNoRegister);
        }
        break;
    }
    EmitImmediate(row);
}

void CAsmEncoder::EmitOpcode(WORD opcode, BYTE addend)
{
    // Two-byte opcodes go out high byte first: 0x0F58 is emitted as 0F 58. The addend affects the
    // last byte only.
    if (opcode > 0xFF)
        m_emitter->EmitByte(static_cast<BYTE>(opcode >> 8));
    m_emitter->EmitByte(static_cast<BYTE>((opcode & 0xFF) + addend));
}

void CAsmEncoder::EmitImmediate(const AsmEncoding& row)
{
    const AsmOperandState& ops = m_operands;
    const auto low = static_cast<DWORD>(ops.immediate);
    switch (row.imm) {
    case AsmImm::NoImm: break;
    case AsmImm::Ib: m_emitter->EmitByte(static_cast<BYTE>(low)); break;
    case AsmImm::Id:
        // With a symbol, the number is not lost but travels along as the offset to add to the
        // symbol's address.
        if (!ops.immediateSymbol.empty())
            m_emitter->EmitSymbolRef32(ops.immediateSymbol, static_cast<LONG>(low));
        else
            m_emitter->EmitDword(low);
        break;
    case AsmImm::Iq:
        if (!ops.immediateSymbol.empty())
            m_emitter->EmitSymbolRef64(ops.immediateSymbol, static_cast<LONG>(low));
        else
            m_emitter->EmitQword(low, static_cast<DWORD>(static_cast<ULONGLONG>(ops.immediate) >> 32));
        break;
    case AsmImm::Rel32: m_emitter->EmitLabelRef(ops.jumpLabel); break;
    case AsmImm::Predicate: m_emitter->EmitByte(row.predicate); break;
    }
}

void CAsmEncoder::EmitModRM(BYTE reg, BYTE operand)
{
    if (operand != kNoRegister) {
        // 0xC0 is mod 3, register direct: reg 1 with operand 2 gives 0xC0 + 8 + 2 = 0xCA.
        m_emitter->EmitByte(static_cast<BYTE>(0xC0 + reg * 8 + operand));
        return;
    }
    const AsmMemoryOperand& memory = m_operands.memory;
    bool needsField = !memory.variable.empty() || memory.displacement != 0 || !memory.symbol.empty();
    // Variables live in the data block, which ebp holds.
    const BYTE base = memory.variable.empty() ? memory.base : kEbp;
    const bool hasBase = base != kNoRegister;
    const bool hasIndex = memory.index != kNoRegister;

    // Only mod 0 (no field, or disp32 without base) and mod 2 (disp32) are
    // produced; [ebp] has no mod-0 form, so it takes a zero field.
    BYTE mod;
    if (needsField) {
        mod = hasBase ? 2 : 0;
    } else if (base == kEbp) {
        mod = 2;
        needsField = true;
    } else {
        mod = 0;
    }
    // A base of 4 (esp) equals kSibFollows, so it gets a SIB byte even without an index.
    const BYTE rm = hasIndex ? kSibFollows : hasBase ? base : kDisp32Only;
    m_emitter->EmitByte(static_cast<BYTE>(mod * 64 + reg * 8 + rm));

    if (rm == kSibFollows) {
        const BYTE sibBase = hasBase ? base : kDisp32Only;
        if (sibBase == kDisp32Only)
            needsField = true;
        // Index 4 means "no index" in a SIB byte. For [eax+ecx*4] the byte is 2 * 64 + 1 * 8 + 0 =
        // 0x88.
        const BYTE index = hasIndex ? memory.index : kSibFollows;
        m_emitter->EmitByte(static_cast<BYTE>(ScaleBits(memory.scale) * 64 + index * 8 + sibBase));
    }

    // At most one 32-bit field is written. Variable and symbol references carry the displacement
    // with them, and the zero field covers the forms that demand one.
    if (!memory.variable.empty())
        m_emitter->EmitVariableRef(memory.variable, memory.displacement);
    else if (!memory.symbol.empty())
        m_emitter->EmitSymbolRef32(memory.symbol, memory.displacement);
    else if (memory.displacement != 0)
        m_emitter->EmitDword(static_cast<DWORD>(memory.displacement));
    else if (needsField || (!hasBase && !hasIndex))
        m_emitter->EmitDword(0);
}
