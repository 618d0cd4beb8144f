// The built-in functions computed lane by lane: sine, cosine and tangent
// (arguments in periods: sin1(0.25) is 1), the exponent, the logarithms and
// the power. Sine and cosine prepare the wavetable indexes of all four
// lanes with SSE and read the table per lane; the others run on the x87
// unit per lane, the int power in general registers. Only the lanes the
// assignment target takes get code. Constant arguments fold.

#include "dspcode/CDspTranslator.h"

#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;

// 2 to the power y, with 0.5, y and y on the x87 stack (top first): n is
// y - 0.5 rounded, 2^(y - n) comes from f2xm1 and 2^n from fscale.
constexpr const char* kPowerTail[] = {"fsub", "frndint", "fxch", "fld st(1)", "fsub",       "f2xm1", "fld1",
                                      "fadd", "fxch",    "fld1", "fscale",    "fstp st(1)", "fmul"};

CString Channel(int lane)
{
    CString text;
    text.Format("// SSE Channel %d\r\n", lane + 1);
    return text;
}

void AddPowerTail()
{
    for (const char* line : kPowerTail)
        CDspTranslator::AddCode(CString("\t") + line + ";\r\n");
}

bool Admitted(int lane)
{
    return CDspTranslator::State().target.Admits(lane);
}

} // namespace

CDspStackItem CDspTranslator::PrepareLaneArgument()
{
    AddCast(0, VT_FLOAT, false);
    const CDspStackItem argument = PeekItem(0);
    AddCode("\r\n");
    return argument;
}

// ---- Logarithms ---------------------------------------------------------------------

void CDspTranslator::LnAction(const char*, const char*)
{
    AddCode("\r\n// 'Ln' Function");
    AddLogarithm("fldln2");
}

void CDspTranslator::Log10Action(const char*, const char*)
{
    AddCode("\r\n// 'Log10' Function");
    AddLogarithm("fldlg2");
}

void CDspTranslator::Log2Action(const char*, const char*)
{
    AddCode("\r\n// 'Log2' Function");
    AddLogarithm("fld1");
}

void CDspTranslator::AddLogarithm(const char* factor)
{
    const CString t = GetScratchVariable("tmp", VT_FLOAT);
    const CString mnemonic = factor;
    double (*logarithm)(double) = [](double v) { return std::log2(v); };
    if (mnemonic == "fldln2")
        logarithm = [](double v) { return std::log(v); };
    else if (mnemonic == "fldlg2")
        logarithm = [](double v) { return std::log10(v); };
    if (FoldTop(logarithm))
        return;
    const CDspStackItem argument = PrepareLaneArgument();
    CString source = argument.GetName(0);
    CDspStackItem result = argument;
    if (argument.IsRegister()) {
        AddLine("movaps", t, source);
        source = t;
    } else {
        result = AllocateRegister(VT_FLOAT);
        ReplaceItem(0, result);
    }
    // fyl2x: the factor times log2 of the lane.
    for (int i = 0; i < 4; ++i) {
        if (Admitted(i))
            AddCode(mnemonic + "; fld " + LaneText(source, i) + "; fyl2x; fstp " + LaneText(t, i) + ";\r\n");
    }
    AddLine("movaps", result.GetName(0), t);
}

// ---- Exponent -------------------------------------------------------------------------

void CDspTranslator::ExpAction(const char*, const char*)
{
    AddCode("\r\n// 'Exp' Function");
    if (FoldTop([](double v) { return std::exp(v); }))
        return;
    const CDspStackItem argument = PrepareLaneArgument();
    const CString base = GetScratchVariable("tmp", VT_FLOAT);
    const CString exponent = GetScratchVariable("tmp2", VT_FLOAT);
    const CString power = GetScratchVariable("tmp3", VT_FLOAT);
    // e in every lane of one scratch variable, the argument in another.
    CDspStackItem result = argument;
    if (argument.IsRegister()) {
        const CString x = argument.GetName(0);
        AddLine("movaps", exponent, x);
        AddLine("movaps", x, GetConstantName("2.71828183", VT_FLOAT));
        AddCode("movaps " + base + "," + x + ";\r\n\r\n");
    } else {
        result = AllocateRegister(VT_FLOAT);
        const CString d = result.GetName(0);
        AddLine("movaps", d, GetConstantName("2.71828183", VT_FLOAT));
        AddLine("movaps", base, d);
        AddLine("movaps", d, argument.GetName(0));
        AddCode("movaps " + exponent + "," + d + ";\r\n\r\n");
    }
    for (int i = 0; i < 4; ++i) {
        if (!Admitted(i))
            continue;
        const CString half = GetConstantName("0.5", VT_FLOAT);
        AddCode("\t" + Channel(i) + "\tfld " + LaneText(exponent, i) + ";\r\n\tfld " + LaneText(base, i)
                + ";\r\n\tfyl2x;\r\n\tfld st(0);\r\n\tfld " + LaneText(half, i) + ";\r\n");
        AddPowerTail();
        AddCode("\tfstp " + LaneText(power, i) + ";\r\n\r\n");
    }
    AddLine("movaps", result.GetName(0), power);
    if (!argument.IsRegister())
        ReplaceItem(0, result);
}

// ---- Sine, cosine, tangent ------------------------------------------------------------

void CDspTranslator::Sin1Action(const char*, const char*)
{
    AddCode("\r\n// 'Sin' Function");
    if (FoldSingleOperandFunction(FT_SIN))
        return;
    AddWavetableFunction(false);
}

void CDspTranslator::Cos1Action(const char*, const char*)
{
    AddCode("\r\n// 'Cos' Function");
    if (FoldTop([](double v) { return std::cos(kTwoPi * v); }))
        return;
    AddWavetableFunction(true);
}

void CDspTranslator::AddWavetableFunction(bool cosine)
{
    const CDspStackItem argument = PrepareLaneArgument();
    CDspStackItem x = argument;
    if (!argument.IsRegister()) {
        x = AllocateRegister(VT_FLOAT);
        ReplaceItem(0, x);
        AddLine("movaps", x.GetName(0), argument.GetName(0));
    }
    const CString r = x.GetName(0);
    const CString t = GetScratchVariable("tmp", VT_FLOAT);
    // One period is 65536 entries of the table "sine"; the cosine is a
    // quarter period further on. The index wraps into the period: negative
    // arguments too, as the low 16 bits of two's complement.
    AddLine("mulps", r, GetConstantName("65536", VT_FLOAT));
    if (cosine)
        AddLine("addps", r, GetConstantName("16384", VT_FLOAT));
    AddLine("cvttps2dq", r, r);
    AddLine("pand", r, GetConstantName("65535", VT_INT));
    AddLine("movaps", t, r);
    // The table is read in the section of the code object's target.
    AddCode("push ecx;\r\n\r\nx86_64;\r\n\tpush eax;\r\n");
    const CString gap = cosine ? "\t" : "";
    for (int i = 0; i < 4; ++i) {
        if (Admitted(i))
            AddCode("\tmov ecx," + LaneText(t, i) + "; " + gap + "mov rax,sine; fld [ecx*4+rax];" + gap + "fstp "
                    + LaneText(t, i) + (cosine ? ";\r\n" : "; \r\n"));
    }
    AddCode("\tpop eax;\r\n\r\nx86_32;\r\n");
    for (int i = 0; i < 4; ++i) {
        if (Admitted(i))
            AddCode("\tmov ecx," + LaneText(t, i) + "; " + gap + "fld [ecx*4+sine]; " + gap + "fstp " + LaneText(t, i)
                    + (cosine ? ";\r\n" : "; \r\n"));
    }
    AddCode("\r\nx86;\r\npop ecx;\r\n");
    AddLine("movaps", r, t);
}

void CDspTranslator::Tan1Action(const char*, const char*)
{
    AddCode("\r\n// 'Tan' Function {");
    if (FoldTop([](double v) { return std::tan(kTwoPi * v); }))
        return;
    // The sine works on the argument in place, the cosine on a copy.
    CDspStackItem copy = PrepareLaneArgument();
    if (copy.IsRegister()) {
        const CDspStackItem n = AllocateRegister(VT_FLOAT);
        AddInstruction("movaps", n, copy);
        copy = n;
    }
    Sin1Action(nullptr, nullptr);
    PushItem(copy);
    Cos1Action(nullptr, nullptr);
    AddSimpleOperation('/');
    AddCode("// } 'Tan' Function\r\n");
}

// ---- Power ------------------------------------------------------------------------------

void CDspTranslator::AddPower()
{
    PrepareOperands(0, 1, false);
    const CDspStackItem base = PeekItem(1);
    const CDspStackItem exponent = PeekItem(0);
    const DspValueType type = base.GetType();
    const CDspStackItem result = CDspStackItem::Variable(type, GetStackTemporary(type));
    CString b = base.GetName(0);
    CString e = exponent.GetName(0);
    if (base.IsRegister()) {
        AddInstruction("movaps", result, base);
        b = result.GetName(0);
    }
    if (exponent.IsRegister()) {
        const CDspStackItem to =
            base.IsRegister() ? CDspStackItem::Variable(type, GetScratchVariable("tmp", type)) : result;
        AddInstruction("movaps", to, exponent);
        e = to.GetName(0);
    }
    AddCode("\r\n");
    const CString r = result.GetName(0);

    if (type == VT_INT) {
        // Square and multiply: eax the result, edx the running square, ecx
        // the exponent still to go; the product of every pass is kept by a
        // conditional move when the exponent's low bit is set.
        AddCode("push eax;\r\npush ebx;\r\npush ecx;\r\npush edx;\r\n\r\n");
        for (int i = 0; i < 4; ++i) {
            if (!Admitted(i))
                continue;
            CString label;
            label.Format("_pow%d", static_cast<int>(State().code.Length()));
            AddCode("\t" + Channel(i) + "\tmov eax,1;\r\n\tmov edx," + LaneText(b, i) + ";\r\n\tmov ecx,"
                    + LaneText(e, i) + ";\r\n");
            // A negative exponent gives a whole number only for the bases 1
            // and -1, whose power has the exponent's parity; every other
            // base gives 0. The loop below would never end on it: the
            // arithmetic shift of a negative count never reaches zero.
            AddCode("\ttest ecx,ecx;\r\n\tjns " + label + "_begin;\r\n\tand ecx,1;\r\n\tcmp edx,1;\r\n\tje " + label
                    + "_begin;\r\n\tcmp edx,0xffffffff;\r\n\tje " + label + "_begin;\r\n\tmov eax,0;\r\n\tjmp " + label
                    + "_end;\r\n");
            AddCode("\t" + label + "_begin:\r\n\ttest ecx,ecx;\r\n\tje " + label
                    + "_end;\r\n\tmov ebx,eax;\r\n\timul ebx,edx;\r\n\ttest ecx,1;\r\n\tcmovne eax,ebx;\r\n\tsar "
                      "ecx,1;\r\n\timul edx,edx;\r\n\tjmp "
                    + label + "_begin;\r\n\t" + label + "_end:\r\n\tmov " + LaneText(r, i) + ",eax;\r\n\r\n");
        }
        AddCode("pop edx;\r\npop ecx;\r\npop ebx;\r\npop eax;\r\n");
    } else {
        // base^exponent = 2^(exponent * log2 |base|) times a sign kept on the
        // x87 stack under the operands. The logarithm alone would give not a
        // number for every base at or below 0, so those lanes go their own
        // way and answer as the folded constants do: a negative base takes a
        // whole exponent (the sign follows its parity) and gives not a number
        // for any other; a base of 0 gives 0, 1 or infinity by the exponent's
        // sign.
        const CString z = type == VT_DOUBLE ? "d" : "";
        for (int i = 0; i < 4; ++i) {
            if (!Admitted(i))
                continue;
            const CString half = GetConstantName("0.5", type);
            CString label;
            label.Format("_fpow%d", static_cast<int>(State().code.Length()));
            const CString logarithm = label + "_log";
            const CString zero = label + "_zero";
            const CString done = label + "_done";
            // Stack: base, exponent, sign.
            AddCode("\t" + Channel(i) + "\tfld1;\r\n\t" + z + "fld " + LaneText(e, i) + ";\r\n\t" + z + "fld "
                    + LaneText(b, i) + ";\r\n");
            AddCode("\tfldz;\r\n\tfcomip st(0),st(1);\r\n\tjp " + logarithm + ";\r\n\tjb " + logarithm + ";\r\n\tje "
                    + zero + ";\r\n");
            // A negative base: a fractional exponent (or not a number) goes on
            // to the logarithm, which answers not a number; a whole one to
            // the logarithm of the base's magnitude.
            AddCode("\tfld st(1);\r\n\tfrndint;\r\n\tfcomip st(0),st(2);\r\n\tjp " + logarithm + ";\r\n\tjne "
                    + logarithm + ";\r\n\tfldz;\r\n\tfsub st(0),st(1);\r\n\tfstp st(1);\r\n");
            // An odd exponent turns the sign over.
            AddCode("\t" + z + "fld " + LaneText(half, i)
                    + ";\r\n\tfmul st(0),st(2);\r\n\tfld st(0);\r\n\tfrndint;\r\n\tfcomip st(0),st(1);\r\n"
                      "\tfstp st(0);\r\n\tje "
                    + logarithm
                    + ";\r\n\tfxch st(2);\r\n\tfldz;\r\n\tfsub st(0),st(1);\r\n\tfstp st(1);\r\n\tfxch st(2);\r\n"
                      "\tjmp "
                    + logarithm + ";\r\n");
            // A base of 0: the exponent's sign picks 0, 1 or infinity; not a
            // number stays.
            AddCode("\t" + zero + ":\r\n\tfstp st(0);\r\n\tfldz;\r\n\tfcomip st(0),st(1);\r\n\tjp " + done
                    + ";\r\n\tfstp st(0);\r\n\tjb " + zero + "_above;\r\n\tje " + zero
                    + "_equal;\r\n\tfld1;\r\n\tfldz;\r\n\tfdiv st(1),st(0);\r\n\tfstp st(0);\r\n\tjmp " + done
                    + ";\r\n\t" + zero + "_above:\r\n\tfldz;\r\n\tjmp " + done + ";\r\n\t" + zero
                    + "_equal:\r\n\tfld1;\r\n\tjmp " + done + ";\r\n");
            AddCode("\t" + logarithm + ":\r\n\tfyl2x;\r\n\tfld st(0);\r\n\t" + z + "fld " + LaneText(half, i)
                    + ";\r\n");
            AddPowerTail();
            AddCode("\t" + done + ":\r\n\tfmul st(0),st(1);\r\n\tfstp st(1);\r\n\t" + z + "fstp " + LaneText(r, i)
                    + ";\r\n\r\n");
        }
    }
    RemoveItem(1);
    ReplaceItem(0, result);
}
