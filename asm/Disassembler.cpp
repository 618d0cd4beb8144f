/*
 * Turns x86 machine code back into assembler text, one instruction at a time.
 * DisassembleInstruction reads through a bounds-checked ByteReader, looks up prefix, escape and
 * opcode in the table, picks the row that also fits the ModR/M byte, and prints the operands that
 * kForms lists for the row's form. FormatMachineCodeListing repeats this from byte 0, feeding each
 * resulting cursor into the next call. It learns of an error only from how far the cursor jumped,
 * so the skips of the error helpers and the slack of the listing depend on each other.
 */
#include "asm/Disassembler.h"

#include "asm/DisassemblerTable.h"
#include "asm/MemoryOperand.h"
#include "asm/RegisterNames.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

constexpr DWORD kErrorSkip = 10;
constexpr int kErrorDumpLines = 5;
constexpr DWORD kErrorDumpBytesPerLine = 10;
// A listing line whose instruction ends further beyond the last byte than
// this holds an error text rather than an instruction.
constexpr long long kListingSlack = 4;

enum class Operand : BYTE { Imm32, Imm8, R32, RM32, CL, Xmm, RMXmm, RMSt, St0 };

struct FormLayout {
    DisasmForm form;
    int count;
    Operand operands[3];
};

// The operands of every form, in the order they print.
constexpr FormLayout kForms[] = {
    {DisasmForm::Imm32, 1, {Operand::Imm32}},
    {DisasmForm::RM32, 1, {Operand::RM32}},
    {DisasmForm::R32_RM32, 2, {Operand::R32, Operand::RM32}},
    {DisasmForm::RM32_R32, 2, {Operand::RM32, Operand::R32}},
    {DisasmForm::RM32_CL, 2, {Operand::RM32, Operand::CL}},
    {DisasmForm::RM32_Imm8, 2, {Operand::RM32, Operand::Imm8}},
    {DisasmForm::RM32_Imm32, 2, {Operand::RM32, Operand::Imm32}},
    {DisasmForm::R32_RM32_Imm32, 3, {Operand::R32, Operand::RM32, Operand::Imm32}},
    {DisasmForm::R32_RMXmm, 2, {Operand::R32, Operand::RMXmm}},
    {DisasmForm::Xmm_RMXmm, 2, {Operand::Xmm, Operand::RMXmm}},
    {DisasmForm::RMXmm_Xmm, 2, {Operand::RMXmm, Operand::Xmm}},
    {DisasmForm::Xmm_RMXmm_Imm8, 3, {Operand::Xmm, Operand::RMXmm, Operand::Imm8}},
    {DisasmForm::RMXmm_Imm8, 2, {Operand::RMXmm, Operand::Imm8}},
    {DisasmForm::Xmm_RM32, 2, {Operand::Xmm, Operand::RM32}},
    {DisasmForm::RM32_Xmm, 2, {Operand::RM32, Operand::Xmm}},
    {DisasmForm::RMSt, 1, {Operand::RMSt}},
    {DisasmForm::RMSt_St0, 2, {Operand::RMSt, Operand::St0}},
    {DisasmForm::CL_RM32, 2, {Operand::CL, Operand::RM32}},
};

// The search result is dereferenced without a test, so the form must have an entry in kForms.
// PlusReg and Fixed have none, and DisassembleInstruction handles both without calling this.
const FormLayout& LayoutOf(DisasmForm form)
{
    return *std::find_if(std::begin(kForms), std::end(kForms), [form](const FormLayout& f) { return f.form == form; });
}

// The bytes of one instruction; a read past the end marks the reader failed.
class ByteReader {
public:
    ByteReader(const BYTE* code, DWORD size, DWORD at) : m_code(code), m_size(size), m_at(at) {}

    // Testing m_at first keeps the unsigned subtraction from wrapping when the reader starts
    // beyond the end.
    bool Has(DWORD count) const { return m_at <= m_size && count <= m_size - m_at; }
    // Unchecked: Has(1) must have succeeded first.
    BYTE Peek() const { return m_code[m_at]; }
    BYTE Byte()
    {
        // A failed read gives 0 and does not advance. The flag is never reset, so a caller can
        // decode on and ask Failed once at the end.
        if (!Has(1)) {
            m_failed = true;
            return 0;
        }
        return m_code[m_at++];
    }
    LONG Dword()
    {
        if (!Has(4)) {
            m_failed = true;
            return 0;
        }
        LONG value;
        std::memcpy(&value, m_code + m_at, sizeof value);
        m_at += 4;
        return value;
    }
    bool Failed() const { return m_failed; }
    DWORD Position() const { return m_at; }

private:
    const BYTE* m_code;
    DWORD m_size;
    DWORD m_at;
    bool m_failed = false;
};

struct ModRM {
    int mod;
    int reg;
    int rm;
    AsmMemoryOperand memory;
};

ModRM DecodeModRM(BYTE byte, ByteReader& in)
{
    ModRM m{byte >> 6, (byte >> 3) & 7, byte & 7, {}};
    if (m.mod == 3)
        return m;
    bool disp32 = m.mod == 2;
    // rm 4 means that a SIB byte follows. With mod 0, base 5 stands for no base and a 32-bit
    // displacement; index 4 stands for no index. ModR/M 0x04 with SIB 0x8D gives index 1, scale
    // '4' (a character), no base and four displacement bytes.
    if (m.rm == 4) {
        const BYTE sib = in.Byte();
        const int base = sib & 7;
        const int index = (sib >> 3) & 7;
        if (!(m.mod == 0 && base == 5))
            m.memory.base = static_cast<BYTE>(base);
        if (index != 4)
            m.memory.index = static_cast<BYTE>(index);
        m.memory.scale = "1248"[sib >> 6];
        disp32 = disp32 || (m.mod == 0 && base == 5);
    } else {
        if (!(m.mod == 0 && m.rm == 5))
            m.memory.base = static_cast<BYTE>(m.rm);
        disp32 = disp32 || (m.mod == 0 && m.rm == 5);
    }
    // The one-byte displacement is sign-extended: 0xF8 gives -8.
    if (disp32)
        m.memory.displacement = in.Dword();
    else if (m.mod == 1)
        m.memory.displacement = static_cast<signed char>(in.Byte());
    return m;
}

bool Matches(const DisasmRow& row, BYTE prefix, bool escape, BYTE opcode)
{
    if (row.prefix != prefix || row.escape != escape)
        return false;
    // A PlusReg row holds the first of eight opcodes whose low three bits are the register: 0x53 &
    // 0xF8 is 0x50, the "push" row.
    return row.form == DisasmForm::PlusReg ? (opcode & 0xF8) == row.opcode : opcode == row.opcode;
}

bool MatchesModRM(const DisasmRow& row, BYTE byte)
{
    const int mod = byte >> 6;
    const int reg = (byte >> 3) & 7;
    if (row.reg >= 0 && row.reg != reg)
        return false;
    switch (row.modrm) {
    case DisasmModRM::Register: return mod == 3;
    case DisasmModRM::Memory: return mod != 3;
    case DisasmModRM::Range: return byte >= row.low && byte <= row.high;
    default: return true;
    }
}

CString FieldError(DWORD& cursor, DWORD start)
{
    cursor = start + kErrorSkip;
    return CString("<-ERROR->");
}

CString UnknownOpcode(const BYTE* code, DWORD size, DWORD& cursor, DWORD start)
{
    CString text("\r\n<-ERROR->\r\n");
    DWORD at = start;
    for (int line = 0; line < kErrorDumpLines && at < size; ++line) {
        for (DWORD i = 0; i < kErrorDumpBytesPerLine && at < size; ++i)
            text.AppendFormat("%02x ", code[at++]);
        text += "\r\n";
    }
    // With size 20 this is 29, ten beyond the last byte 19 and so past kListingSlack: the listing
    // prints the text without a byte column and then stops.
    cursor = size + kErrorSkip - 1;
    return text;
}

CString OperandText(Operand operand, const ModRM& m, LONG immediate)
{
    CString text;
    switch (operand) {
    case Operand::Imm32:
    case Operand::Imm8: text.Format("%d", static_cast<int>(immediate)); return text;
    case Operand::R32: return GetRegisterName(m.reg, RegisterKind32);
    case Operand::Xmm: return GetRegisterName(m.reg, RegisterKindSse);
    case Operand::CL: return CString("cl");
    case Operand::St0: return GetRegisterName(0, RegisterKindX87);
    case Operand::RM32:
    case Operand::RMXmm:
    case Operand::RMSt: break;
    }
    // mod alone decides between memory and register. The operand kind matters only for the
    // register's name; the memory text does not depend on it.
    if (m.mod != 3)
        return FormatMemoryOperand(m.memory);
    const int kind = operand == Operand::RM32    ? RegisterKind32
                     : operand == Operand::RMXmm ? RegisterKindSse
                                                 : RegisterKindX87;
    return GetRegisterName(m.rm, kind);
}

} // namespace

CString DisassembleInstruction(const BYTE* code, DWORD size, DWORD& cursor)
{
    const DWORD start = cursor;
    ByteReader in(code, size, start);
    BYTE prefix = 0;
    bool escape = false;
    BYTE opcode = in.Byte();
    // These bytes count as prefixes only when 0x0F follows. Otherwise the byte stays the opcode,
    // finds no row and ends in UnknownOpcode.
    if ((opcode == 0x66 || opcode == 0xF2 || opcode == 0xF3) && in.Has(1) && in.Peek() == 0x0F) {
        prefix = opcode;
        in.Byte();
        escape = true;
        opcode = in.Byte();
    } else if (opcode == 0x0F) {
        escape = true;
        opcode = in.Byte();
    }
    if (in.Failed())
        return FieldError(cursor, start);

    const auto rows = DisassemblerTable();
    const auto first =
        std::find_if(rows.begin(), rows.end(), [&](const DisasmRow& r) { return Matches(r, prefix, escape, opcode); });
    if (first == rows.end())
        return UnknownOpcode(code, size, cursor, start);

    // Every row of one opcode either takes a ModR/M byte or does not.
    const DisasmRow* row = &*first;
    ModRM m{3, 0, opcode & 7, {}};
    if (first->modrm != DisasmModRM::None) {
        const BYTE byte = in.Byte();
        if (in.Failed())
            return FieldError(cursor, start);
        // No row before first has this opcode, so the search can start there. The first fit wins,
        // which lets table order decide between overlapping rows.
        const auto match = std::find_if(first, rows.end(), [&](const DisasmRow& r) {
            return Matches(r, prefix, escape, opcode) && MatchesModRM(r, byte);
        });
        if (match == rows.end())
            return UnknownOpcode(code, size, cursor, start);
        row = &*match;
        // Must run before the immediates are read, because SIB and displacement bytes precede them
        // in the instruction.
        m = DecodeModRM(byte, in);
    }

    CString text(row->mnemonic);
    if (row->form == DisasmForm::PlusReg) {
        text += " " + GetRegisterName(opcode & 7, RegisterKind32) + ";";
    } else if (row->form != DisasmForm::Fixed) {
        const FormLayout& layout = LayoutOf(row->form);
        // No form has more than one immediate, so one variable is enough. Imm8 is read unsigned
        // (0xFF prints 255), Imm32 signed; calls and jumps therefore show their raw displacement,
        // not a target address.
        LONG immediate = 0;
        for (int i = 0; i < layout.count; ++i) {
            if (layout.operands[i] == Operand::Imm32)
                immediate = in.Dword();
            else if (layout.operands[i] == Operand::Imm8)
                immediate = in.Byte();
        }
        for (int i = 0; i < layout.count; ++i)
            text += (i == 0 ? " " : ",") + OperandText(layout.operands[i], m, immediate);
        text += ";";
    }
    // This one test covers the SIB, displacement and immediate reads; text built from the zeros of
    // a failed read is dropped here.
    if (in.Failed())
        return FieldError(cursor, start);
    cursor = in.Position();
    return text;
}

CString FormatMachineCodeListing(const BYTE* code, DWORD size, int startOffset, int maxLines)
{
    // Signed and 64 bits wide, so that size 0 gives -1 and cursor 0 already lies past it: the
    // listing stays empty.
    const long long last = static_cast<long long>(size) - 1;
    DWORD cursor = 0;
    CString listing;
    int lines = 0;
    while (maxLines > 0) {
        if (cursor > last)
            return listing;
        DWORD next = cursor;
        const CString text = DisassembleInstruction(code, size, next);
        const bool instruction = next <= last + kListingSlack;
        if (static_cast<long long>(cursor) < startOffset && instruction) {
            // Cancels the ++lines below, so a skipped instruction costs nothing: with maxLines 5
            // and two skipped, 2 of 7 are used and 5 remain.
            ++maxLines;
        } else if (instruction) {
            CString bytes;
            // The second test is needed because next may lie up to three bytes past the end and
            // still be within the slack.
            for (DWORD at = cursor; at < next && at < size; ++at)
                bytes.AppendFormat(" %02x", code[at]);
            listing.AppendFormat("%-30s\t//%s\r\n", text.GetString(), bytes.GetString());
        } else {
            listing += text + "\r\n";
        }
        ++lines;
        cursor = next;
        if (lines == maxLines)
            break;
    }
    // Reached with bytes left only when the line limit ended the loop or maxLines was not above 0.
    // Size 10 and cursor 7 report 3.
    if (cursor <= last)
        listing.AppendFormat("// there are %d more machine codes\r\n", static_cast<int>(last - cursor + 1));
    return listing;
}
