// The control blocks: hop blocks run their statements on every N-th
// sample, loop blocks a number of times within one sample, stage blocks in
// another code stage. Their control code uses eax, saved around the block,
// and reads the sample counter that per-sample code finds in ecx.
//
// Labels are the block's keyword and the offset of its text from the start
// of the source, so every block has its own and the same text always gets
// the same.

#include "dspcode/CDspTranslator.h"

#include "asm/ConstantText.h"

#include <cstdlib>

namespace {

CString BlockLabel(const char* keyword, const char* at)
{
    CString label;
    label.Format("%s%d", keyword, static_cast<int>(at - CDspTranslator::State().sourceStart));
    return label;
}

} // namespace

void CDspTranslator::HopBeginAction(const char* first, const char*)
{
    const CString label = BlockLabel("hop", first);
    // The grammar admits the powers of two from 2 to 8192: the statements
    // run where the counter's bits below N are clear.
    const long size = std::strtol(first, nullptr, 10);
    CString head;
    head.Format("\r\n// Hop {\r\npush eax;\r\nmov eax,%ld;\r\nand eax,ecx;\r\njnz %s;\r\n", size - 1,
                label.GetString());
    AddCode(head);
    State().hopLabels.push_back(label);
}

void CDspTranslator::HopEndAction(const char*, const char*)
{
    DspTranslatorState& s = State();
    if (s.hopLabels.empty())
        return;
    if (!s.hopLabels.back().IsEmpty())
        AddCode(s.hopLabels.back() + ":\r\npop eax;\r\n// } Hop\r\n");
    s.hopLabels.pop_back();
}

void CDspTranslator::LoopCountAction(const char* first, const char* last)
{
    State().loopCountText = ActionText(first, last);
}

void CDspTranslator::LoopTermAction(const char*, const char*)
{
    State().loopCountText.Empty();
}

void CDspTranslator::LoopBeginAction(const char* first, const char*)
{
    DspTranslatorState& s = State();
    CString label = BlockLabel("loop", first);
    const CString count = s.loopCountText;
    if (!count.IsEmpty()) {
        // A single pass needs no loop at all.
        if (ParseIntConstant(count) == 1)
            label.Empty();
        else
            AddCode("\r\n// Loop (" + count + ") {\r\npush eax;\r\nmov eax," + count + ";\r\n" + label
                    + ":\r\npush eax;\r\n");
        s.loopLabels.push_back(label);
        return;
    }

    // The count is lane 0 of the expression, limited to 32768 (a NaN count
    // too, as minps then takes its second operand) and rounded by the x87
    // unit. It is read as a float, so an int, bool or double count is
    // converted first.
    AddCode("\r\n// Loop (using term) {\r\npush eax;\r\n");
    const CString t = GetScratchVariable("tmp", VT_FLOAT);
    AddCast(0, VT_FLOAT, false);
    MakeConstantVariable(0, VT_FLOAT);
    CDspStackItem term = PeekItem(0);
    if (!term.IsRegister()) {
        const CDspStackItem r = AllocateRegister(VT_FLOAT);
        AddLine("movaps", r.GetName(0), PeekItem(0).GetName(0));
        term = r;
    }
    AddLine("minps", term.GetName(0), GetConstantName("32768", VT_FLOAT));
    AddLine("movaps", t, term.GetName(0));
    AddCode("fld " + t + "[0]; fistp " + t + "[0];\r\nmov eax," + t + "[0];\r\n");
    ReleaseRegisters(term);
    RemoveItem(0);
    AddCode(label + ":\r\npush eax;\r\n");
    s.loopLabels.push_back(label);
}

void CDspTranslator::LoopEndAction(const char*, const char*)
{
    DspTranslatorState& s = State();
    if (s.loopLabels.empty())
        return;
    // The test comes after the body: a count of 0 or less runs it once.
    if (!s.loopLabels.back().IsEmpty())
        AddCode("pop eax;\r\ndec eax;\r\njg " + s.loopLabels.back() + "; \r\npop eax;\r\n// } Loop\r\n");
    s.loopLabels.pop_back();
}

void CDspTranslator::StageBeginAction(const char* first, const char* last)
{
    CString line;
    line.Format("stage%d;\r\n", static_cast<int>(ParseIntConstant(ActionText(first, last))));
    AddCode(line);
}

void CDspTranslator::StageEndAction(const char*, const char*)
{
    // Whatever stage came before, the code after the block is per-sample.
    AddCode("stage2;\r\n");
}
