#pragma once

// CTriggerLimitDlg: switches an engine between the normal trigger-nesting
// limits and the high ones and keeps the choice as the "Trigger Limit"
// preference. The box ticked means normal limits, stored as 1000; cleared
// means high limits, stored as 1 (the only value that selects them).
//
// Threads: the window layer's thread.

#include "editor/dialogs/Dialog.h"

class CSynth;

class CTriggerLimitDlg : public CDialog {
public:
    static constexpr int kTemplateId = 7300;
    static constexpr int kNormalLimitsBox = 7301;

    explicit CTriggerLimitDlg(CWnd* parent = nullptr);

    int m_limitValue = 1;
    int m_normalLimits = 0;
    CSynth* m_synth = nullptr; // borrowed; may be null: only the preference changes

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
};
