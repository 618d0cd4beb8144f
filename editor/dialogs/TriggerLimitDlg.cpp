/*
 * Shows the stored trigger limit as one check box and writes the choice back on OK. Opening reads
 * the preference into m_limitValue and m_normalLimits; OK turns the box into a value again, stores
 * it and passes it to the engine if one was given. Cancel changes neither the preference nor the
 * engine.
 */
#include "editor/dialogs/TriggerLimitDlg.h"

#include "engine/Preferences.h"
#include "engine/Synth.h"
#include "engine/SynthRunState.h"

namespace {

// The value stored for normal limits; any value but 1 selects them.
constexpr int kNormalLimitValue = 1000;
constexpr int kHighLimitValue = 1;

const DialogTemplate& Layout()
{
    // Built once and shared; CDialog keeps its own copy, so changes to one dialog's controls do
    // not reach the next.
    static const DialogTemplate layout{
        CTriggerLimitDlg::kTemplateId,
        "Trigger Limits",
        330,
        134,
        {
            {DialogControl::Text,
             0,
             "Links pass triggers on up to 20 levels deep with the normal limits,",
             {12, 10, 318, 26}},
            {DialogControl::Text, 0, "up to 1000 levels with the high limits.", {12, 26, 318, 42}},
            {DialogControl::CheckBox,
             CTriggerLimitDlg::kNormalLimitsBox,
             "Use the normal trigger limits",
             {12, 52, 318, 70}},
            {DialogControl::Button, IDOK, "OK", {158, 82, 233, 104}},
            {DialogControl::Button, IDCANCEL, "Cancel", {243, 82, 318, 104}},
        },
    };
    return layout;
}

} // namespace

CTriggerLimitDlg::CTriggerLimitDlg(CWnd* parent) : CDialog(Layout(), parent) {}

BOOL CTriggerLimitDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_limitValue = CPreferences::Get().m_triggerLimit;
    // Only 1 clears the box: a stored 1000, or a stray 0, ticks it.
    m_normalLimits = m_limitValue != kHighLimitValue ? 1 : 0;
    // The base class loaded the box before m_normalLimits was worked out, so it has to be loaded
    // again.
    UpdateData(FALSE);
    return TRUE;
}

void CTriggerLimitDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Check(dx, kNormalLimitsBox, m_normalLimits);
}

void CTriggerLimitDlg::OnOK()
{
    UpdateData(TRUE);
    // Writes one of two values, so a stray stored number such as 0 becomes 1000 when OK is pressed
    // with the box still ticked.
    m_limitValue = m_normalLimits != 0 ? kNormalLimitValue : kHighLimitValue;
    CPreferences::Get().m_triggerLimit = m_limitValue;
    CPreferences::Get().HandToModel();
    // Without an engine the new value is still kept in the preferences.
    if (m_synth)
        m_synth->GetRunState().SetTriggerLimitMode(m_limitValue);
    EndDialog(IDOK);
}
