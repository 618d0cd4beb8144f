// Comparisons and the conditional. A comparison gives a mask per lane, all
// bits set where it holds and clear where it does not; the conditional
// selects by such a mask lane by lane with and, xor and or, without a
// branch. Float and double lanes compare with the SSE compare predicates;
// int lanes one by one with the general registers, for the lanes the
// assignment target takes.

#include "dspcode/CDspTranslator.h"

#include "platform/TextException.h"

#include <bit>

namespace {

// The conditional moves of the int comparisons.
const char* ConditionalMove(DspComparisonType code)
{
    switch (code) {
    case CMP_EQ: return "cmove";
    case CMP_LT: return "cmovl";
    case CMP_LE: return "cmovle";
    case CMP_NEQ: return "cmovne";
    case CMP_NLT: return "cmovge";
    case CMP_NLE: return "cmovg";
    }
    throw CTextException("Unsupported Comparison type");
}

// The predicate that compares the operands the other way round.
int Mirrored(DspComparisonType code)
{
    switch (code) {
    case CMP_LT: return CMP_NLE;
    case CMP_LE: return CMP_NLT;
    case CMP_NLT: return CMP_LE;
    case CMP_NLE: return CMP_LT;
    case CMP_EQ:
    case CMP_NEQ: break;
    }
    return code;
}

CString Decimal(int value)
{
    CString text;
    text.Format("%d", value);
    return text;
}

// The int form: lane by lane through eax and ecx, edx holding the true
// pattern, into an int temporary.
void AddIntegerComparison(DspComparisonType code)
{
    using T = CDspTranslator;
    const CDspStackItem left = T::PeekItem(1);
    const CDspStackItem right = T::PeekItem(0);
    const CDspStackItem result = CDspStackItem::Variable(VT_INT, T::GetStackTemporary(VT_INT));
    CDspStackItem leftSource = left;
    CDspStackItem rightSource = right;
    if (left.IsRegister()) {
        T::AddInstruction("movaps", result, left);
        leftSource = result;
    }
    if (right.IsRegister()) {
        rightSource =
            left.IsRegister() ? CDspStackItem::Variable(VT_INT, T::GetScratchVariable("tmp", VT_INT)) : result;
        T::AddInstruction("movaps", rightSource, right);
    }
    const char* move = ConditionalMove(code);
    T::AddCode("\r\npush eax;\r\npush ecx;\r\npush edx;\r\nmov edx,0xffffffff;\r\n");
    const CString l = leftSource.GetName(0);
    const CString r = rightSource.GetName(0);
    const CString t = result.GetName(0);
    for (int i = 0; i < 4; ++i) {
        if (!T::State().target.Admits(i))
            continue;
        CString lane;
        lane.Format(
            "\r\n\t// SSE Channel %d\r\n\tmov eax,%s[%d];\r\n\tmov ecx,0;\r\n\tcmp eax,%s[%d];\r\n\t%s ecx,edx; "
            "\r\n\tmov %s[%d],ecx;\r\n",
            i + 1, l.GetString(), i, r.GetString(), i, move, t.GetString(), i);
        T::AddCode(lane);
    }
    T::AddCode("\r\npop edx;\r\npop ecx;\r\npop eax;\r\n");
    T::RemoveItem(1);
    T::ReplaceItem(0, result);
}

} // namespace

void CDspTranslator::LessAction(const char*, const char*)
{
    AddComparison(CMP_LT);
}

void CDspTranslator::LessEqualAction(const char*, const char*)
{
    AddComparison(CMP_LE);
}

void CDspTranslator::GreaterAction(const char*, const char*)
{
    AddComparison(CMP_NLE);
}

void CDspTranslator::GreaterEqualAction(const char*, const char*)
{
    AddComparison(CMP_NLT);
}

void CDspTranslator::EqualAction(const char*, const char*)
{
    AddComparison(CMP_EQ);
}

void CDspTranslator::NotEqualAction(const char*, const char*)
{
    AddComparison(CMP_NEQ);
}

void CDspTranslator::AddComparison(DspComparisonType code)
{
    AddCode("\r\n// Comparison");
    if (FoldComparison(code))
        return;
    PrepareOperands(0, 1, false);
    const CDspStackItem left = PeekItem(1);
    const CDspStackItem right = PeekItem(0);
    AddCode("\r\n");
    if (left.GetType() == VT_INT) {
        AddIntegerComparison(code);
        return;
    }
    const bool isDouble = left.GetType() == VT_DOUBLE;
    const char* compare = isDouble ? "cmppd" : "cmpps";
    if (left.IsRegister()) {
        AddInstruction(compare, left, right, Decimal(code));
        RemoveItem(0);
    } else if (right.IsRegister()) {
        AddInstruction(compare, right, left, Decimal(Mirrored(code)));
        RemoveItem(1);
    } else {
        const CDspStackItem mask = AllocateRegister(left.GetType());
        AddInstruction(isDouble ? "movapd" : "movaps", mask, PeekItem(1));
        AddInstruction(compare, mask, PeekItem(0), Decimal(code));
        RemoveItem(1);
        ReplaceItem(0, mask);
    }
}

bool CDspTranslator::FoldComparison(DspComparisonType code)
{
    if (!StartFold(2))
        return false;
    const CDspStackItem left = PeekItem(1);
    const CDspStackItem right = PeekItem(0);
    // A NaN makes every comparison false but "not equal".
    const double l = left.GetValue();
    const double r = right.GetValue();
    bool holds = false;
    switch (code) {
    case CMP_EQ: holds = l == r; break;
    case CMP_LT: holds = l < r; break;
    case CMP_LE: holds = l <= r; break;
    case CMP_NEQ: holds = l != r; break;
    case CMP_NLT: holds = l >= r; break;
    case CMP_NLE: holds = l > r; break;
    default: throw CTextException("Unsupported Comparison Type");
    }
    CDspStackItem result = left;
    result.SetBits(holds ? ~0ULL : 0);
    RemoveItem(0);
    ReplaceItem(0, result);
    return true;
}

void CDspTranslator::ConditionalAction(const char*, const char*)
{
    AddCode("\r\n// Conditional");
    if (FoldConditional())
        return;
    // Two constant values: the second takes the type of the variable being
    // assigned, the first then meets it.
    if (PeekItem(1).IsConstant() && PeekItem(0).IsConstant())
        MakeConstantVariable(0, GetVariableType(State().targetName));
    PrepareOperands(0, 1, false);
    const DspValueType type = PeekItem(1).GetType();

    // The mask must keep every bit: converted as a value, a 32-bit true
    // lane would become the double 0xFFFFFFFFE0000000 and let the low bits
    // of the second value through. So a 32-bit mask for double values has
    // each lane doubled into both halves of its 64-bit lane instead.
    const CDspStackItem condition = PeekItem(2);
    if (type == VT_DOUBLE && condition.GetType() != VT_DOUBLE && !condition.IsConstant()) {
        AddCode("\r\n// -> Widen mask to double \r\n");
        const CDspStackItem wide = AllocateRegister(VT_DOUBLE);
        const CString source = PeekItem(2).GetName(0);
        AddLine("movaps", wide.GetName(0), source);
        AddLine("movaps", wide.GetName(2), source);
        // Lanes 0, 0, 1, 1 and 2, 2, 3, 3.
        AddLine("unpcklps", wide.GetName(0), wide.GetName(0));
        AddLine("unpckhps", wide.GetName(2), wide.GetName(2));
        ReplaceItem(2, wide);
    } else {
        AddCast(2, type, true);
    }
    // A constant condition with values that are not: the condition becomes
    // a constant variable of the values' type.
    MakeConstantVariable(2, type);

    struct Mnemonics {
        const char* move;
        const char* exclusiveOr;
        const char* orOp;
        const char* andOp;
        const char* allOnes;
    };
    const Mnemonics m = type == VT_FLOAT    ? Mnemonics{"movaps", "xorps", "orps", "andps", "0xffffffff"}
                        : type == VT_DOUBLE ? Mnemonics{"movapd", "xorpd", "orpd", "andpd", "0xffffffffffffffff"}
                                            : Mnemonics{"movaps", "pxor", "por", "pand", "0xffffffff"};
    const CDspStackItem ones = CDspStackItem::Variable(type, GetConstantName(m.allOnes, type));

    AddCode("\r\n");
    // M = (NOT K) AND B, then (K AND A) OR M.
    const CDspStackItem notMask = AllocateRegister(type);
    const CDspStackItem k = PeekItem(2);
    const CDspStackItem a = PeekItem(1);
    const CDspStackItem b = PeekItem(0);
    AddInstruction(m.move, notMask, ones);
    AddInstruction(m.exclusiveOr, notMask, k);
    AddInstruction(m.andOp, notMask, b);
    if (k.IsRegister()) {
        AddInstruction(m.andOp, k, a);
        AddInstruction(m.orOp, k, notMask);
        RemoveItem(0);
        RemoveItem(0);
        CDspStackItem result = PeekItem(0);
        result.SetType(type);
        ReplaceItem(0, result);
    } else if (a.IsRegister()) {
        AddInstruction(m.andOp, a, k);
        AddInstruction(m.orOp, a, notMask);
        RemoveItem(0);
        RemoveItem(1);
    } else {
        const CDspStackItem result = AllocateRegister(type);
        AddInstruction(m.move, result, PeekItem(2));
        AddInstruction(m.andOp, result, PeekItem(1));
        AddInstruction(m.orOp, result, notMask);
        RemoveItem(0);
        RemoveItem(0);
        ReplaceItem(0, result);
    }
    ReleaseRegisters(notMask);
}

bool CDspTranslator::FoldConditional()
{
    if (!StartFold(3))
        return false;
    const CDspStackItem condition = PeekItem(2);
    const CDspStackItem a = PeekItem(1);
    const CDspStackItem b = PeekItem(0);
    CDspStackItem result = condition;
    const ULONGLONG k = condition.GetBits();
    result.SetBits((a.GetBits() & k) | (b.GetBits() & ~k));
    RemoveItem(0);
    RemoveItem(0);
    ReplaceItem(0, result);
    return true;
}
