#pragma once

// CInstDirectInputJoystickList (type 1092): the attached game controllers,
// listed afresh on each refresh, so that controllers plugged in or pulled
// out since the last one show.
//
// Input: 0 refresh. Outputs: 0 product names, 1 instance GUID texts (the
// texts the joystick component's first input takes), both fired with one
// run-time id after each refresh.
//
// Threads: the GUI thread.

#include "model/Inst.h"
#include "model/InstTypes.h"

class CInstDirectInputJoystickList : public CInst {
public:
    static constexpr short kTypeId = 1092;

    using CInst::CInst;

    CString GetName() override { return "Joystick List"; }
    CString GetDescription() override { return "Lists the attached game controllers"; }
    DWORD GetRequiredDlls() override { return rdDirectInput; }
    bool IsInputActive(int /*index*/) override { return false; }
    StringArray* R2L_GetStringArray(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    StringArray m_names;
    StringArray m_guids;
};
