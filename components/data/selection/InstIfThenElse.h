#pragma once

// A value compared with a list of candidates under one operator; the answer
// is the result paired with the first candidate that matches, or a default.

#include "model/Inst.h"

class CInstIfThenElse : public CInst {
public:
    static constexpr short kTypeId = 1006;

    using CInst::CInst;
    CString GetName() override { return "If Then Else"; }
    CString GetDescription() override { return "The result of the first candidate that matches the value"; }
    CString R2L_GetString(int id, short index) override;
    // Passed on once per wave.
    void L2R_TriggerId(int id, short index) override;

private:
    int m_lastTriggerId = -1;
};
