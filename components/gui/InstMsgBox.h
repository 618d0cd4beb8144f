#pragma once

// The message box component (18): a trigger on input 0 shows a modal box
// over the engine's window with the text, caption, icon and buttons of its
// inputs, and output 0 then offers whether the answer was OK or Yes. The
// box blocks the thread that fired the trigger until the user answers.

#include "model/Inst.h"

class CInstMsgBox : public CInst {
public:
    using CInst::CInst;
    void L2R_TriggerId(int id, short index) override;
    bool R2L_GetBoolean(int id, short index) override;
    // Links that come and go never show the box.
    bool IsInputActive(int /*index*/) override { return false; }

    // The box style of an icon number and a button number.
    static UINT StyleOf(int icon, int buttons);

private:
    int m_answer = 1; // the last box's answer (IDOK before any box)
};
