// The built-in functions that work on all four lanes at once with packed
// SSE2 instructions: rounding and the conversions, abs, sign, sqrt, min and
// max. Constant arguments fold while translating, and a conversion to the
// type an operand already has writes nothing; in both cases the comment
// line ends in " -> optimized out". The code has no branches: floor and
// ceil correct the truncated value with a compare mask, int min and max
// select with the sign of the difference, abs and sign work with masks.

#include "dspcode/CDspTranslator.h"

#include "platform/TextException.h"

#include <bit>
#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr ULONGLONG kSignBit = 0x8000000000000000ULL;

CDspStackItem Constant(const char* text, DspValueType type)
{
    return CDspStackItem::Variable(type, CDspTranslator::GetConstantName(text, type));
}

// A conversion of the top item: nothing for a constant or for an operand of
// that type already, else the cast.
void AddConversion(DspValueType type)
{
    const CDspStackItem item = CDspTranslator::PeekItem(0);
    if (item.IsConstant() || item.GetType() == type)
        CDspTranslator::AddCode(" -> optimized out");
    else
        CDspTranslator::AddCast(0, type, false);
}

} // namespace

CDspStackItem CDspTranslator::MoveToRegister()
{
    const CDspStackItem item = PeekItem(0);
    if (item.IsRegister())
        return item;
    const CDspStackItem r = AllocateRegister(item.GetType());
    AddInstruction("movaps", r, PeekItem(0));
    ReplaceItem(0, r);
    return r;
}

bool CDspTranslator::FoldSingleOperandFunction(DspFunctionType code)
{
    if (!StartFold(1))
        return false;
    CDspStackItem item = PeekItem(0);
    const double v = item.GetValue();
    switch (code) {
    case FT_ABS: item.SetBits(item.GetBits() & ~kSignBit); break;
    case FT_SIN: item.SetValue(std::sin(kTwoPi * v)); break;
    case FT_FLOOR: item.SetValue(std::floor(v)); break;
    case FT_CEIL: item.SetValue(std::ceil(v)); break;
    default: throw CTextException("Unsupported Single Operand function type");
    }
    ReplaceItem(0, item);
    return true;
}

bool CDspTranslator::FoldTwoOperandFunction(DspFunctionType code)
{
    if (!StartFold(2))
        return false;
    const CDspStackItem a = PeekItem(1);
    const CDspStackItem b = PeekItem(0);
    // Equal values and NaNs keep the first argument.
    const double x = a.GetValue();
    const double y = b.GetValue();
    bool second = false;
    switch (code) {
    case FT_MAX: second = y > x; break;
    case FT_MIN: second = !(x <= y || std::isnan(x) || std::isnan(y)); break;
    default: throw CTextException("Unsupported Two Operand function type");
    }
    CDspStackItem result = a;
    result.SetBits(second ? b.GetBits() : a.GetBits());
    RemoveItem(0);
    ReplaceItem(0, result);
    return true;
}

void CDspTranslator::FloorAction(const char*, const char*)
{
    AddFloorCeil(false);
}

void CDspTranslator::CeilAction(const char*, const char*)
{
    AddFloorCeil(true);
}

void CDspTranslator::AddFloorCeil(bool ceil)
{
    CString comment;
    comment.Format("\r\n// '%s' Function", ceil ? "Ceil" : "Floor");
    AddCode(comment);
    if (FoldSingleOperandFunction(ceil ? FT_CEIL : FT_FLOOR))
        return;
    const DspValueType type = PeekItem(0).GetType();
    if (type == VT_INT) {
        AddCode(" -> optimized out");
        return;
    }
    if (type == VT_BOOL) {
        AddCast(0, VT_INT, false);
        return;
    }
    if (type != VT_FLOAT && type != VT_DOUBLE)
        throw CTextException("Unsupported Value Type");
    AddCode("\r\n");
    // The truncated value is one too high (floor) or too low (ceil) in the
    // lanes where the compare sets the mask: -1 or 1 corrects it.
    const CDspStackItem correction = Constant(ceil ? "1" : "-1", VT_INT);
    const char* compare = type == VT_DOUBLE ? (ceil ? "cmpltpd" : "cmpgtpd") : (ceil ? "cmpltps" : "cmpgtps");
    const CDspStackItem whole = AllocateRegister(VT_INT);
    CDspStackItem mask = AllocateRegister(type == VT_DOUBLE ? VT_INT : VT_FLOAT);
    const CDspStackItem s = PeekItem(0);
    if (type == VT_FLOAT) {
        AddInstruction("cvttps2dq", whole, s);
        AddInstruction("cvtdq2ps", mask, whole);
        AddInstruction(compare, mask, s);
    } else {
        AddInstruction("cvttpd2dq", whole, s);
        AddInstruction("cvttpd2dq", mask, s, CString(), 0, 2);
        AddLine("shufps", whole.GetName(0), mask.GetName(0), "68");
        ReleaseRegisters(mask);
        mask = AllocateRegister(VT_DOUBLE);
        const CString low = mask.GetName(0);
        const CString high = mask.GetName(2);
        AddLine("cvtdq2pd", low, whole.GetName(0));
        AddLine("movhlps", high, whole.GetName(0));
        AddLine("cvtdq2pd", high, high);
        AddInstruction(compare, mask, PeekItem(0));
        // Selector 136: the low halves of the four 64-bit masks.
        AddLine("shufps", low, high, "136");
    }
    AddLine("pand", mask.GetName(0), correction.GetName(0));
    AddLine("paddd", whole.GetName(0), mask.GetName(0));
    ReplaceItem(0, whole);
    ReleaseRegisters(mask);
}

void CDspTranslator::RndIntAction(const char*, const char*)
{
    AddCode("\r\n// 'RndInt' Function");
    // Folded halves go away from zero; the code rounds by the SSE rounding
    // mode (halves to even by default).
    if (FoldTop([](double v) { return std::round(v); }))
        return;
    const DspValueType type = PeekItem(0).GetType();
    if (type == VT_INT) {
        AddCode(" -> optimized out");
    } else if (type == VT_BOOL) {
        AddCast(0, VT_INT, false);
    } else if (type == VT_FLOAT) {
        AddCode("\r\n");
        const CDspStackItem whole = AllocateRegister(VT_INT);
        AddInstruction("cvtps2dq", whole, PeekItem(0));
        ReplaceItem(0, whole);
    } else if (type == VT_DOUBLE) {
        AddCode("\r\n");
        const CDspStackItem whole = AllocateRegister(VT_INT);
        const CDspStackItem high = AllocateRegister(VT_INT);
        AddInstruction("cvtpd2dq", whole, PeekItem(0));
        AddInstruction("cvtpd2dq", high, PeekItem(0), CString(), 0, 2);
        AddLine("shufps", whole.GetName(0), high.GetName(0), "68");
        ReplaceItem(0, whole);
        ReleaseRegisters(high);
    }
}

void CDspTranslator::IntAction(const char*, const char*)
{
    AddCode("\r\n// 'Int' Function");
    if (!FoldTop([](double v) { return std::trunc(v); }))
        AddConversion(VT_INT);
}

void CDspTranslator::TruncAction(const char*, const char*)
{
    AddCode("\r\n// 'Trunc' Function");
    if (!FoldTop([](double v) { return std::trunc(v); }))
        AddConversion(VT_INT);
}

void CDspTranslator::FloatAction(const char*, const char*)
{
    AddCode("\r\n// 'Float' Function");
    AddConversion(VT_FLOAT);
}

void CDspTranslator::DoubleAction(const char*, const char*)
{
    AddCode("\r\n// 'Double' Function");
    AddConversion(VT_DOUBLE);
}

void CDspTranslator::BoolAction(const char*, const char*)
{
    AddCode("\r\n// 'Bool' Function");
    if (StartFold(1)) {
        CDspStackItem item = PeekItem(0);
        item.SetBits(item.GetValue() == 0 ? 0 : ~0ULL);
        ReplaceItem(0, item);
        return;
    }
    AddConversion(VT_BOOL);
}

void CDspTranslator::AbsAction(const char*, const char*)
{
    AddCode("\r\n// 'Abs' Function");
    if (FoldSingleOperandFunction(FT_ABS))
        return;
    AddCode("\r\n");
    const CDspStackItem s = MoveToRegister();
    switch (s.GetType()) {
    case VT_INT: {
        // x XOR m - m, m all ones in the negative lanes.
        const CDspStackItem sign = AllocateRegister(VT_INT);
        AddInstruction("movaps", sign, s);
        AddLine("psrad", sign.GetName(0), "32");
        AddInstruction("pxor", s, sign);
        AddInstruction("psubd", s, sign);
        ReleaseRegisters(sign);
        break;
    }
    case VT_DOUBLE: AddInstruction("andpd", s, Constant("0x7fffffffffffffff", VT_DOUBLE)); break;
    case VT_FLOAT:
    case VT_BOOL: AddInstruction("andps", s, Constant("0x7fffffff", VT_FLOAT)); break;
    }
}

void CDspTranslator::SignAction(const char*, const char*)
{
    AddCode("\r\n// 'Sign' Function");
    if (StartFold(1)) {
        CDspStackItem item = PeekItem(0);
        item.SetValue(item.GetBits() & kSignBit ? -1.0 : 1.0);
        ReplaceItem(0, item);
        return;
    }
    AddCode("\r\n");
    // The sign bit of the operand on the value 1.
    const CDspStackItem s = MoveToRegister();
    switch (s.GetType()) {
    case VT_INT:
        AddLine("psrad", s.GetName(0), "31");
        AddInstruction("por", s, Constant("1", VT_INT));
        break;
    case VT_DOUBLE:
        AddInstruction("andpd", s, Constant("0x8000000000000000", VT_DOUBLE));
        AddInstruction("orpd", s, Constant("1", VT_DOUBLE));
        break;
    case VT_FLOAT:
    case VT_BOOL:
        AddInstruction("andps", s, Constant("0x80000000", VT_FLOAT));
        AddInstruction("orps", s, Constant("1", VT_FLOAT));
        break;
    }
}

void CDspTranslator::SqrtAction(const char*, const char*)
{
    AddCode("\r\n// 'Sqrt' Function");
    if (FoldTop([](double v) { return std::sqrt(v); }))
        return;
    if (PeekItem(0).GetType() == VT_INT)
        AddCast(0, VT_FLOAT, false);
    const CDspStackItem s = PeekItem(0);
    AddCode("\r\n");
    CDspStackItem d = s;
    if (!s.IsRegister()) {
        d = AllocateRegister(s.GetType());
        ReplaceItem(0, d);
    }
    AddInstruction(s.GetType() == VT_DOUBLE ? "sqrtpd" : "sqrtps", d, s);
}

void CDspTranslator::MaxAction(const char*, const char*)
{
    AddMinMax(FT_MAX);
}

void CDspTranslator::MinAction(const char*, const char*)
{
    AddMinMax(FT_MIN);
}

void CDspTranslator::AddMinMax(DspFunctionType code)
{
    const bool max = code == FT_MAX;
    AddCode(CString("\r\n// '") + (max ? "Max" : "Min") + "' Function");
    if (FoldTwoOperandFunction(code))
        return;
    PrepareOperands(0, 1, false);
    const DspValueType type = PeekItem(1).GetType();
    AddCode("\r\n");
    if (type == VT_INT) {
        // m = all ones where x - y (wrapped to 32 bits) is negative; the
        // result is (m AND x) OR (NOT m AND y) for min, the other way for max.
        const CDspStackItem m = AllocateRegister(VT_INT);
        const CDspStackItem notM = AllocateRegister(VT_INT);
        const CDspStackItem x = PeekItem(1);
        const CDspStackItem y = PeekItem(0);
        AddInstruction("movaps", m, x);
        AddInstruction("psubd", m, y);
        AddLine("psrad", m.GetName(0), "32");
        AddInstruction("movaps", notM, Constant("-1", VT_INT));
        AddInstruction("pxor", notM, m);
        AddInstruction("pand", m, max ? y : x);
        AddInstruction("pand", notM, max ? x : y);
        AddInstruction("por", m, notM);
        RemoveItem(1);
        ReplaceItem(0, m);
        ReleaseRegisters(notM);
        return;
    }
    // A NaN lane gives the instruction's source operand.
    const CString mnemonic = CString(max ? "max" : "min") + (type == VT_DOUBLE ? "pd" : "ps");
    const CDspStackItem x = PeekItem(1);
    const CDspStackItem y = PeekItem(0);
    if (x.IsRegister()) {
        AddInstruction(mnemonic.GetString(), x, y);
        RemoveItem(0);
    } else if (y.IsRegister()) {
        AddInstruction(mnemonic.GetString(), y, x);
        RemoveItem(1);
    } else {
        const CDspStackItem r = AllocateRegister(type);
        AddInstruction("movaps", r, PeekItem(0));
        AddInstruction(mnemonic.GetString(), r, PeekItem(1));
        RemoveItem(1);
        ReplaceItem(0, r);
    }
}
