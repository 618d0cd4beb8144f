// Operands: scalar reads with their channel suffixes, the built-in constant
// names, literals, and the casts and type matching that every operation
// runs on its operands.

#include "dspcode/CDspTranslator.h"

#include "asm/ConstantText.h"
#include "platform/TextException.h"

#include <bit>
#include <string_view>

namespace {

// A read of one of these names, without suffix and outside compatibility
// mode, is the constant and not the variable.
struct BuiltinConstant {
    std::string_view name;
    ULONGLONG bits;
};

constexpr BuiltinConstant kBuiltinConstants[] = {
    {"PI", 0x400921FB54442D18ULL}, {"DPI", 0x400921FB54442D18ULL},   {"E", 0x4005BF0A8B145769ULL},
    {"DE", 0x4005BF0A8B145769ULL}, {"SQRT2", 0x3FF6A09E667F3BCDULL}, {"DSQRT2", 0x3FF6A09E667F3BCDULL},
};

const BuiltinConstant* FindBuiltinConstant(std::string_view name)
{
    for (const BuiltinConstant& constant : kBuiltinConstants) {
        if (name == constant.name)
            return &constant;
    }
    return nullptr;
}

bool IsValueType(DspValueType type)
{
    return type == VT_FLOAT || type == VT_DOUBLE || type == VT_BOOL || type == VT_INT;
}

// The order in which PrepareOperands casts up.
int Rank(DspValueType type)
{
    switch (type) {
    case VT_BOOL: return 0;
    case VT_INT: return 1;
    case VT_FLOAT: return 2;
    case VT_DOUBLE: return 3;
    }
    throw CTextException("Unsupported Value Type");
}

} // namespace

void CDspTranslator::ScalarNameAction(const char* first, const char* last)
{
    DspTranslatorState& s = State();
    s.operandName = ActionText(first, last);
    s.operand.Clear();
}

void CDspTranslator::ChannelAction(const char* first, const char*)
{
    State().operand.SetChannel(*first);
}

void CDspTranslator::ChannelSetAction(const char* first, const char*)
{
    State().operand.AddToSet(*first);
}

void CDspTranslator::ScalarReadAction(const char*, const char*)
{
    const DspTranslatorState& s = State();
    const CString name = s.operandName;
    const DspValueType type = GetVariableType(name);
    const DspChannelSelection selection = s.operand;

    if (!selection.HasSuffix()) {
        const BuiltinConstant* constant = FindBuiltinConstant(name.Str());
        if (GetCompatibilityMode() != Compatibility308 && constant)
            PushItem(CDspStackItem(std::bit_cast<double>(constant->bits)));
        else
            PushItem(CDspStackItem::Variable(type, name));
        return;
    }
    AddCode("\r\n// Deal with channel selection/broadcast of " + CString(type == VT_DOUBLE ? "double" : "float/int")
            + " operand '" + name + "'\r\n");
    PushItem(AddSelectedRead(type, name, 0, selection));
}

CDspStackItem CDspTranslator::AddSelectedRead(DspValueType type, const CString& name, int base,
                                              const DspChannelSelection& selection)
{
    const int c = selection.channel;
    const bool set = selection.isSet;
    const auto& f = selection.flags;
    if (type == VT_DOUBLE) {
        // Lanes 0 and 1 in the first register, 2 and 3 in the second; a
        // broadcast reads lane c into each, a set leaves its other lanes 0.
        const CDspStackItem r = AllocateRegister(VT_DOUBLE);
        const CString halves[2] = {r.GetName(0), r.GetName(2)};
        for (int half = 0; half < 2; ++half) {
            const int low = 2 * half;
            if (set && !(f[low] && f[low + 1]))
                AddLine("xorps", halves[half], halves[half]);
            if (!(set && !f[low]))
                AddLine("movlpd", halves[half], LaneText(name, base + (c >= 0 ? c : low)));
            if (!(set && !f[low + 1]))
                AddLine("movhpd", halves[half], LaneText(name, base + (c >= 0 ? c : low + 1)));
        }
        return r;
    }
    const CDspStackItem r = AllocateRegister(type);
    AddInstruction("movaps", r, CDspStackItem::Variable(type, name), CString(), 0, base);
    if (c >= 0) {
        // 85 is binary 01010101: lane c into all four lanes.
        CString line;
        line.Format("shufps %s,%s,%d; \r\n", r.GetName(0).GetString(), r.GetName(0).GetString(), 85 * c);
        AddCode(line);
    }
    if (set)
        AddCode("andps " + r.GetName(0) + "," + GetMaskName(f[0], f[1], f[2], f[3]) + "; \r\n");
    return r;
}

void CDspTranslator::FloatLiteralAction(const char* first, const char* last)
{
    const float value = std::bit_cast<float>(ParseFloatConstant(ActionText(first, last)));
    PushItem(CDspStackItem::Constant(VT_DOUBLE, value));
}

void CDspTranslator::DoubleLiteralAction(const char* first, const char* last)
{
    PushItem(CDspStackItem::ConstantBits(VT_DOUBLE, ParseDoubleConstant(ActionText(first, last))));
}

void CDspTranslator::AddCast(int depth, DspValueType type, bool bitwise)
{
    CDspStackItem item = PeekItem(depth);
    DspValueType from = item.GetType();
    DspValueType to = type;
    if (bitwise) {
        if (from == VT_INT || from == VT_BOOL)
            from = VT_FLOAT;
        if (to == VT_INT)
            to = VT_FLOAT;
    }
    // A constant is typed when it becomes a constant variable.
    if (item.IsConstant())
        return;
    if (from == to) {
        item.SetType(type);
        ReplaceItem(depth, item);
        return;
    }
    // Through float, each step with its own comment.
    if ((from == VT_BOOL && to == VT_DOUBLE) || (from == VT_DOUBLE && to == VT_BOOL)) {
        AddCast(depth, VT_FLOAT, bitwise);
        AddCast(depth, to, bitwise);
        return;
    }
    if (!IsValueType(from) || !IsValueType(to))
        throw CTextException("Unsupported Value Type");
    AddCode("\r\n// -> Cast operand to " + TypeName(type) + " \r\n");
    // The result always has the target type (int and bool taken as float
    // in the bitwise form).
    const CString s = item.GetName(0);
    const CDspStackItem a = AllocateRegister(to);
    const CString an = a.GetName(0);
    if (from == VT_DOUBLE) {
        // Each half converts to two lanes; the shuffle 68 (01000100) joins them.
        const char* mnemonic = to == VT_INT ? "cvttpd2dq" : "cvtpd2ps";
        const CDspStackItem b = AllocateRegister(to);
        AddLine(mnemonic, an, s);
        AddLine(mnemonic, b.GetName(0), item.GetName(2));
        AddLine("shufps", an, b.GetName(0), "68");
        ReleaseRegisters(b);
    } else if (to == VT_DOUBLE) {
        // From float or int: lanes 2 and 3 come down for the second half.
        const char* mnemonic = from == VT_INT ? "cvtdq2pd" : "cvtps2pd";
        AddLine(mnemonic, an, s);
        if (item.IsRegister()) {
            AddLine("movhlps", a.GetName(2), s);
            AddLine(mnemonic, a.GetName(2), a.GetName(2));
        } else {
            AddLine(mnemonic, a.GetName(2), LaneText(s, 2));
        }
    } else if (from == VT_INT && to == VT_FLOAT) {
        AddLine("cvtdq2ps", an, s);
    } else if (from == VT_FLOAT && to == VT_INT) {
        AddLine("cvttps2dq", an, s);
    } else if (from == VT_INT && to == VT_BOOL) {
        // Int lanes compare as integers: as floats, INT_MIN (the pattern of
        // -0.0) would be false, and so would every value up to 0x7FFFFF
        // (denormal patterns) while denormals count as zero.
        AddLine("pxor", an, an);
        AddLine("pcmpeqd", an, s);
        AddLine("pxor", an, GetConstantName("0xffffffff", VT_INT));
    } else {
        // To or from bool: a compare for "not equal" against zero sets every
        // lane that is not 0.0; from a bool, the constant 1 then makes 1.0 or 1.
        AddLine("xorps", an, an);
        AddLine("cmpps", an, s, "4");
        if (to == VT_FLOAT)
            AddLine("andps", an, GetConstantName("1", VT_FLOAT));
        else if (to == VT_INT)
            AddLine("pand", an, GetConstantName("1", VT_INT));
    }
    ReplaceItem(depth, a);
}

void CDspTranslator::PrepareOperands(int first, int second, bool bitwise)
{
    // Read only before the stack changes.
    const CDspStackItem& a = PeekItem(first);
    const CDspStackItem& b = PeekItem(second);
    // A constant takes its partner's type; a bool partner becomes float first.
    auto constantMeets = [bitwise](int constant, int partner) {
        if (PeekItem(partner).GetType() == VT_BOOL)
            AddCast(partner, VT_FLOAT, bitwise);
        MakeConstantVariable(constant, PeekItem(partner).GetType());
    };
    if (a.IsConstant()) {
        if (!b.IsConstant())
            constantMeets(first, second);
        return;
    }
    if (b.IsConstant()) {
        constantMeets(second, first);
        return;
    }
    if (a.GetType() == b.GetType()) {
        if (a.GetType() == VT_BOOL) {
            AddCast(first, VT_FLOAT, bitwise);
            AddCast(second, VT_FLOAT, bitwise);
        }
        return;
    }
    if (Rank(a.GetType()) < Rank(b.GetType()))
        AddCast(first, b.GetType(), bitwise);
    else
        AddCast(second, a.GetType(), bitwise);
}
