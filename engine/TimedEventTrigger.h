#pragma once

// A GUI action (kind 1) that fires a trigger on the GUI thread: over an
// output connector (after handing the carried Ruby value to the output's
// Ruby component), else into an input connector, else to its target.

#include "model/TimedEventBase.h"

class CConnectorIn;

class CTimedEventTrigger : public CTimedEventBase {
public:
    CTimedEventTrigger() : CTimedEventBase(nullptr, 0.0) {}

    int GetKind() const override { return TimedEventKind::GuiAction; }
    const char* GetName() const override { return "Trigger"; }
    void Fire() override;

    CConnectorIn* m_input = nullptr; // borrowed; may be null
    DWORD m_rubyValue[2] = {0, 0};   // the Ruby value for the output
};
