#pragma once

// CInstTriggerDiv (231): passes on every n-th trigger of input 0, n the Int
// on input 1. Changing the divisor (a trigger on input 1 or a change of its
// links) starts the count again; a divisor of 1 or less passes every trigger.

#include "model/Inst.h"

class CInstTriggerDiv : public CInst {
public:
    static constexpr short kTypeId = 231;

    CInstTriggerDiv(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "Trigger Divider"; }
    CString GetDescription() override { return "Passes on every n-th trigger"; }
    void Initialise() override;
    void OnInputLinksChanged(short index) override;
    // Input 0 always takes triggers; the divisor only while linked.
    bool IsInputActive(int index) override;
    void L2R_TriggerId(int id, short index) override;

    int GetDivisor() const { return m_divisor; }
    int GetCount() const { return m_count; }

private:
    void ReadDivisor(int id);

    int m_divisor = 1;
    int m_count = 0;
};
