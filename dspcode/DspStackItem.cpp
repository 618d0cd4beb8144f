/*
 * Builds the translator's operands and reads back what they hold. The factories and the double
 * constructor all end in the private constructor, and the kind set there decides how the 64-bit
 * slot is read: as two packed register numbers, as a constant's bit pattern, or not at all for a
 * variable. GetXmm, GetBits and SetBits check the kind first and throw when it does not fit;
 * FirstRegister and SecondRegister return their half of the slot unchecked.
 */
#include "dspcode/DspStackItem.h"

#include "platform/TextException.h"

#include <bit>
#include <iterator>
#include <string>

namespace {

const CString kRegisterNames[] = {"xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7"};

} // namespace

CDspStackItem::CDspStackItem(DspItemKind kind, DspValueType type, const CString& name, ULONGLONG slot)
    : m_kind(kind), m_type(type), m_name(name), m_slot(slot)
{}

CDspStackItem::CDspStackItem(double value)
    : CDspStackItem(SI_CONST, VT_DOUBLE, CString(), std::bit_cast<ULONGLONG>(value))
{}

CDspStackItem CDspStackItem::Register(DspValueType type, WORD first, WORD second)
{
    // Registers 3 and 5 pack to 0x50003. The second number is widened before the shift, so a large
    // one cannot overflow an int.
    return CDspStackItem(SI_XMM, type, CString(), static_cast<ULONGLONG>(first) | static_cast<ULONGLONG>(second) << 16);
}

CDspStackItem CDspStackItem::Variable(DspValueType type, const CString& name)
{
    return CDspStackItem(SI_VAR, type, name, 0);
}

CDspStackItem CDspStackItem::Constant(DspValueType type, double value)
{
    // The slot takes the double's pattern even for a float, bool or int constant, so GetValue
    // returns the same double whatever the type.
    return CDspStackItem(SI_CONST, type, CString(), std::bit_cast<ULONGLONG>(value));
}

CDspStackItem CDspStackItem::ConstantBits(DspValueType type, ULONGLONG bits)
{
    return CDspStackItem(SI_CONST, type, CString(), bits);
}

CString CDspStackItem::GetName(int index) const
{
    switch (m_kind) {
    // From a table: every operand of every instruction is named.
    case SI_XMM: {
        const WORD reg = GetXmm(index);
        return static_cast<std::size_t>(reg) < std::size(kRegisterNames) ? kRegisterNames[reg]
                                                                         : CString("xmm" + std::to_string(reg));
    }
    case SI_VAR: {
        if (index < 0)
            throw CTextException("GetName called with negative index for SI_VAR");
        if (index == 0)
            return m_name;
        return CString(m_name.Str() + "[" + std::to_string(index) + "]");
    }
    case SI_CONST: break;
    }
    throw CTextException("GetName called for SI_CONST");
}

std::string_view CDspStackItem::NameView(int index, std::string& scratch) const
{
    // The view points into the static table, into this item's m_name or into scratch, so it must
    // not outlive the item or a later change to scratch.
    if (m_kind == SI_XMM) {
        const WORD reg = GetXmm(index);
        if (static_cast<std::size_t>(reg) < std::size(kRegisterNames))
            return kRegisterNames[reg].Str();
    } else if (m_kind == SI_VAR && index == 0) {
        return m_name.Str();
    }
    scratch = GetName(index).Str();
    return scratch;
}

WORD CDspStackItem::GetXmm(int index) const
{
    if (m_kind != SI_XMM)
        throw CTextException("GetXmm called on non XMM");
    if (index == 0)
        return FirstRegister();
    // Index 2 is the lane at which a double's second register starts; index 1 throws.
    if (index == 2 && m_type == VT_DOUBLE)
        return SecondRegister();
    throw CTextException("GetXmm called with invalid index?");
}

double CDspStackItem::GetValue() const
{
    return std::bit_cast<double>(GetBits());
}

void CDspStackItem::SetValue(double value)
{
    SetBits(std::bit_cast<ULONGLONG>(value));
}

ULONGLONG CDspStackItem::GetBits() const
{
    if (m_kind != SI_CONST)
        throw kNotAConstant;
    return m_slot;
}

void CDspStackItem::SetBits(ULONGLONG bits)
{
    if (m_kind != SI_CONST)
        throw kNotAConstant;
    m_slot = bits;
}

WORD CDspStackItem::FirstRegister() const
{
    return static_cast<WORD>(m_slot & 0xFFFF);
}

WORD CDspStackItem::SecondRegister() const
{
    return static_cast<WORD>(m_slot >> 16 & 0xFFFF);
}
