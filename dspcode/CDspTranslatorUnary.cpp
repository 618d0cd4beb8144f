// The prefix operators: the minus sign, and the inversion written "!" or
// "~" (both arrive as '~'). A register operand has its sign bit or all its
// bits flipped in place against a constant mask; a variable is subtracted
// from zero or combined with the mask in a new register. A bool operand
// gets the logical not whatever the operator.

#include "dspcode/CDspTranslator.h"

#include "platform/TextException.h"

namespace {

CDspStackItem Mask(const char* text, DspValueType type)
{
    return CDspStackItem::Variable(type, CDspTranslator::GetConstantName(text, type));
}

} // namespace

void CDspTranslator::NegateAction(const char*, const char*)
{
    AddUnaryOperation('-');
}

void CDspTranslator::NotAction(const char*, const char*)
{
    AddUnaryOperation('~');
}

void CDspTranslator::AddUnaryOperation(char op)
{
    AddCode("\r\n// '" + CString(op) + "' Unary Operator");
    if (FoldUnaryOperation(op))
        return;
    AddCode("\r\n");
    const DspValueType type = PeekItem(0).GetType();
    if (type == VT_BOOL) {
        // Equal to zero: false lanes become true and true ones false.
        const CDspStackItem r = AllocateRegister(VT_BOOL);
        AddLine("xorps", r.GetName(0), r.GetName(0));
        AddLine("cmpps", r.GetName(0), PeekItem(0).GetName(0), "0");
        ReplaceItem(0, r);
        return;
    }
    if (op != '-' && op != '~')
        return;
    if (type != VT_FLOAT && type != VT_DOUBLE && type != VT_INT)
        throw CTextException("Unsupported Value type");

    const bool isDouble = type == VT_DOUBLE;
    const CDspStackItem x = PeekItem(0);
    if (op == '-') {
        if (type != VT_INT && x.IsRegister()) {
            AddInstruction(isDouble ? "xorpd" : "xorps", x, Mask(isDouble ? "0x8000000000000000" : "0x80000000", type));
            return;
        }
        // 0 - x: a zero operand gives +0.0 here, where the flip gives -0.0.
        const CDspStackItem r = AllocateRegister(type);
        const char* clear = type == VT_FLOAT ? "xorps" : isDouble ? "xorpd" : "pxor";
        AddInstruction(clear, r, r);
        AddInstruction(type == VT_FLOAT ? "subps" : isDouble ? "subpd" : "psubd", r, PeekItem(0));
        ReplaceItem(0, r);
        return;
    }
    const char* exclusiveOr = type == VT_FLOAT ? "xorps" : isDouble ? "xorpd" : "pxor";
    const CDspStackItem ones = Mask(isDouble ? "0xffffffffffffffff" : "0xffffffff", type);
    if (x.IsRegister()) {
        AddInstruction(exclusiveOr, x, ones);
        return;
    }
    const CDspStackItem r = AllocateRegister(type);
    AddInstruction(isDouble ? "movapd" : "movaps", r, ones);
    AddInstruction(exclusiveOr, r, PeekItem(0));
    ReplaceItem(0, r);
}

bool CDspTranslator::FoldUnaryOperation(char op)
{
    if (!StartFold(1))
        return false;
    CDspStackItem item = PeekItem(0);
    // On the stored double, whatever the item's type.
    switch (op) {
    case '-': item.SetBits(item.GetBits() ^ 0x8000000000000000ULL); break;
    case '~':
    case '!': item.SetBits(~item.GetBits()); break;
    default: throw CTextException("Unsupported Unary Operation type");
    }
    ReplaceItem(0, item);
    return true;
}
