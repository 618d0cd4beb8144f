// The binary operators: + - * / % & | ~ and the shifts, on all four lanes
// with packed SSE2 instructions; the 32-bit integer multiply, divide and
// remainder and shifts by a count that is not constant lane by lane with
// eax, edx and cl. Two constant operands fold while translating.

#include "dspcode/CDspTranslator.h"

#include "platform/TextException.h"

#include <bit>
#include <climits>
#include <cmath>
#include <string_view>

namespace {

// Mnemonics by the type of the left operand after type matching: float,
// double, int; null where int lanes go one by one through eax.
struct SimpleOperation {
    char op;
    const char* floatMnemonic;
    const char* doubleMnemonic;
    const char* intMnemonic;
};

constexpr SimpleOperation kSimpleOperations[] = {
    {'+', "addps", "addpd", "paddd"}, {'-', "subps", "subpd", "psubd"}, {'*', "mulps", "mulpd", nullptr},
    {'/', "divps", "divpd", nullptr}, {'&', "andps", "andpd", "pand"},  {'|', "orps", "orpd", "por"},
    {'~', "xorps", "xorpd", "pxor"},
};

// The shifts: source text, packed instruction for a constant count, and
// the general-register instruction of one lane.
struct ShiftOperation {
    char op;
    const char* text;
    const char* packedMnemonic;
    const char* laneMnemonic;
};

constexpr ShiftOperation kShiftOperations[] = {
    {'<', "<<", "pslld", "shl"},
    {'>', ">>", "psrld", "shr"},
    {'}', ">>>", "psrad", "sar"},
};

const ShiftOperation* FindShift(char op)
{
    for (const ShiftOperation& shift : kShiftOperations) {
        if (shift.op == op)
            return &shift;
    }
    return nullptr;
}

// Truncated toward zero; out of range (NaN included) gives INT_MIN.
int TruncateToInt(double value)
{
    const double whole = std::trunc(value);
    return whole >= INT_MIN && whole <= INT_MAX ? static_cast<int>(whole) : INT_MIN;
}

CDspStackItem IntVariable(const CString& name)
{
    return CDspStackItem::Variable(VT_INT, name);
}

// The integer multiply, divide and remainder: lane i of left and right
// through eax (and edx), into lane i of the temporary T.
void AddIntegerLanes(char op, bool remainder)
{
    const CDspStackItem left = CDspTranslator::PeekItem(1);
    const CDspStackItem right = CDspTranslator::PeekItem(0);
    const CString t = CDspTranslator::GetStackTemporary(VT_INT);
    CString p = left.GetName(0);
    CString q = right.GetName(0);
    if (left.IsRegister()) {
        CDspTranslator::AddInstruction("movaps", IntVariable(t), left);
        p = t;
    }
    if (right.IsRegister()) {
        q = left.IsRegister() ? CDspTranslator::GetScratchVariable("tmp", VT_INT) : t;
        CDspTranslator::AddInstruction("movaps", IntVariable(q), right);
    }
    const bool divides = op == '/';
    CDspTranslator::AddCode(divides ? "push eax;\r\npush edx;\r\n" : "push eax;\r\n");
    for (int i = 0; i < 4; ++i) {
        CString line;
        if (divides)
            line.Format("mov eax,%s[%d]; cdq; idiv %s[%d]; mov %s[%d],%s; \r\n", p.GetString(), i, q.GetString(), i,
                        t.GetString(), i, remainder ? "edx" : "eax");
        else
            line.Format("mov eax,%s[%d]; imul eax,%s[%d]; mov %s[%d],eax; \r\n", p.GetString(), i, q.GetString(), i,
                        t.GetString(), i);
        CDspTranslator::AddCode(line);
    }
    CDspTranslator::AddCode(divides ? "pop edx;\r\npop eax;\r\n" : "pop eax;\r\n");
    CDspTranslator::RemoveItem(1);
    CDspTranslator::ReplaceItem(0, IntVariable(t));
}

} // namespace

void CDspTranslator::AddAction(const char*, const char*)
{
    AddSimpleOperation('+');
}

void CDspTranslator::SubtractAction(const char*, const char*)
{
    AddSimpleOperation('-');
}

void CDspTranslator::MultiplyAction(const char*, const char*)
{
    AddSimpleOperation('*');
}

void CDspTranslator::DivideAction(const char*, const char*)
{
    AddSimpleOperation('/');
}

void CDspTranslator::ModuloAction(const char*, const char*)
{
    AddSimpleOperation('%');
}

void CDspTranslator::AndAction(const char*, const char*)
{
    AddSimpleOperation('&');
}

void CDspTranslator::OrAction(const char*, const char*)
{
    AddSimpleOperation('|');
}

void CDspTranslator::XorAction(const char*, const char*)
{
    AddSimpleOperation('~');
}

void CDspTranslator::ShiftLeftAction(const char*, const char*)
{
    AddSimpleOperation('<');
}

void CDspTranslator::ShiftRightAction(const char*, const char*)
{
    AddSimpleOperation('>');
}

void CDspTranslator::ArithmeticShiftRightAction(const char*, const char*)
{
    AddSimpleOperation('}');
}

void CDspTranslator::PowAction(const char*, const char*)
{
    AddSimpleOperation('^');
}

void CDspTranslator::AddSimpleOperation(char op)
{
    const ShiftOperation* shift = FindShift(op);
    // Appended part by part: one comment per operator of the text.
    DspCodeText& code = State().code;
    code.Append("\r\n// '");
    code.Append(shift ? std::string_view(shift->text) : std::string_view(&op, 1));
    code.Append("' Operator");
    if (FoldSimpleOperation(op))
        return;
    AddCode("\r\n");
    if (op == '^') {
        AddPower();
        return;
    }
    if (op == '%') {
        AddModulo();
        return;
    }
    if (shift) {
        AddShift(op);
        return;
    }

    PrepareOperands(0, 1, op == '&' || op == '|');
    const CDspStackItem left = PeekItem(1);
    const CDspStackItem right = PeekItem(0);
    const SimpleOperation* operation = nullptr;
    for (const SimpleOperation& row : kSimpleOperations) {
        if (row.op == op)
            operation = &row;
    }
    const char* mnemonic = nullptr;
    switch (left.GetType()) {
    case VT_FLOAT: mnemonic = operation ? operation->floatMnemonic : nullptr; break;
    case VT_DOUBLE: mnemonic = operation ? operation->doubleMnemonic : nullptr; break;
    case VT_INT:
        if (operation && !operation->intMnemonic) {
            AddIntegerLanes(op, false);
            return;
        }
        mnemonic = operation ? operation->intMnemonic : nullptr;
        break;
    case VT_BOOL: throw CTextException("Unsupported Value Type");
    }
    if (!mnemonic)
        throw CTextException("Unsupported Simple Operation type");

    // The result goes where it costs least: into the left register, into
    // the right one when the operator commutes, else into a new one.
    if (left.IsRegister()) {
        AddInstruction(mnemonic, left, right);
        RemoveItem(0);
    } else if (op != '-' && op != '/' && right.IsRegister()) {
        AddInstruction(mnemonic, right, left);
        RemoveItem(1);
    } else {
        const CDspStackItem result = AllocateRegister(left.GetType());
        AddInstruction("movaps", result, left);
        AddInstruction(mnemonic, result, right);
        RemoveItem(1);
        ReplaceItem(0, result);
    }
}

void CDspTranslator::AddModulo()
{
    PrepareOperands(0, 1, false);
    const CDspStackItem left = PeekItem(1);
    const CDspStackItem right = PeekItem(0);
    if (left.GetType() == VT_INT) {
        AddIntegerLanes('/', true);
        return;
    }
    // left - right * trunc(left / right), the quotient truncated through a
    // 32-bit integer.
    const bool isDouble = left.GetType() == VT_DOUBLE;
    const char* move = isDouble ? "movapd" : "movaps";
    const char* divide = isDouble ? "divpd" : "divps";
    const char* truncate = isDouble ? "cvttpd2dq" : "cvttps2dq";
    const char* convert = isDouble ? "cvtdq2pd" : "cvtdq2ps";
    const char* multiply = isDouble ? "mulpd" : "mulps";
    const char* subtract = isDouble ? "subpd" : "subps";
    auto quotientTimesRight = [&](const CDspStackItem& n) {
        AddInstruction(divide, n, right);
        AddInstruction(truncate, n, n);
        AddInstruction(convert, n, n);
        AddInstruction(multiply, n, right);
    };
    if (left.IsRegister()) {
        const CDspStackItem n = AllocateRegister(left.GetType());
        AddInstruction(move, n, left);
        quotientTimesRight(n);
        AddInstruction(subtract, left, n);
        ReleaseRegisters(n);
        RemoveItem(0);
    } else {
        const CDspStackItem a = AllocateRegister(left.GetType());
        const CDspStackItem n = AllocateRegister(left.GetType());
        AddInstruction(move, n, left);
        AddInstruction(move, a, n);
        quotientTimesRight(n);
        AddInstruction(subtract, a, n);
        ReleaseRegisters(n);
        RemoveItem(1);
        ReplaceItem(0, a);
    }
}

void CDspTranslator::AddShift(char op)
{
    const ShiftOperation* shift = FindShift(op);
    if (!shift)
        throw CTextException("Unsupported shift operation");
    AddCast(0, VT_INT, false);
    AddCast(1, VT_INT, false);
    AddCode("\r\n");
    CDspStackItem value = PeekItem(1);
    const CDspStackItem count = PeekItem(0);

    if (count.IsConstant()) {
        // The packed shifts take the low 8 bits of the count.
        CString countText;
        countText.Format("%d", TruncateToInt(count.GetValue()) & 255);
        CDspStackItem target = value;
        if (!value.IsRegister()) {
            target = AllocateRegister(VT_INT);
            AddCode("movaps " + target.GetName(0) + "," + value.GetName(0) + ";\r\n");
        }
        AddCode(CString(shift->packedMnemonic) + " " + target.GetName(0) + "," + countText + ";\r\n");
        if (value.IsRegister()) {
            RemoveItem(0);
        } else {
            RemoveItem(1);
            ReplaceItem(0, target);
        }
        return;
    }

    // Each lane by its own count, of which the processor uses the low 5 bits.
    if (value.IsConstant()) {
        MakeConstantVariable(1, VT_INT);
        value = PeekItem(1);
    }
    const CString t = GetStackTemporary(VT_INT);
    if (value.IsRegister()) {
        AddInstruction("movaps", IntVariable(t), value);
    } else {
        const CDspStackItem x = AllocateRegister(VT_INT);
        AddInstruction("movaps", x, value);
        AddInstruction("movaps", IntVariable(t), x);
        ReleaseRegisters(x);
    }
    CString c = count.GetName(0);
    if (count.IsRegister()) {
        c = GetScratchVariable("tmp", VT_INT);
        AddInstruction("movaps", IntVariable(c), count);
    }
    AddCode("push ecx;\r\n");
    for (int i = 0; i < 4; ++i) {
        CString line;
        line.Format("mov cl,%s[%d]; %s %s[%d],cl;\r\n", c.GetString(), i, shift->laneMnemonic, t.GetString(), i);
        AddCode(line);
    }
    AddCode("pop ecx;\r\n");
    RemoveItem(1);
    ReplaceItem(0, IntVariable(t));
}

bool CDspTranslator::FoldSimpleOperation(char op)
{
    if (!StartFold(2))
        return false;
    const CDspStackItem left = PeekItem(1);
    const CDspStackItem right = PeekItem(0);
    // In double precision whatever the types; the result has the left
    // operand's type and is rounded only where it is used.
    const double l = left.GetValue();
    const double r = right.GetValue();
    const ULONGLONG lBits = left.GetBits();
    const ULONGLONG rBits = right.GetBits();
    const int a = TruncateToInt(l);
    const int b = TruncateToInt(r) & 31;
    CDspStackItem result = left;
    switch (op) {
    case '+': result.SetValue(l + r); break;
    case '-': result.SetValue(l - r); break;
    case '*': result.SetValue(l * r); break;
    case '/': result.SetValue(l / r); break;
    case '%': result.SetValue(std::fmod(l, r)); break;
    case '^': result.SetValue(std::pow(l, r)); break;
    case '&': result.SetBits(lBits & rBits); break;
    case '|': result.SetBits(lBits | rBits); break;
    case '~': result.SetBits(lBits ^ rBits); break;
    case '<': result.SetValue(static_cast<int>(static_cast<unsigned>(a) << b)); break;
    case '>': result.SetValue(static_cast<int>(static_cast<unsigned>(a) >> b)); break;
    case '}': result.SetValue(a >> b); break;
    default: throw CTextException("Unsupported Simple Operation type");
    }
    RemoveItem(0);
    ReplaceItem(0, result);
    return true;
}
