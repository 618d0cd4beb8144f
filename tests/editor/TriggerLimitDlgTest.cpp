// The trigger-limit dialog: the box it shows for the "Trigger Limit"
// preference, what OK stores (ticked 1000, cleared 1) and which limits the
// engine then applies; and the check-box exchange routines.

#include "../support/GuiLoopScope.h"
#include "../support/ScopedRunMode.h"

#include "editor/dialogs/TriggerLimitDlg.h"
#include "engine/Preferences.h"
#include "engine/Synth.h"
#include "engine/SynthRunState.h"
#include "model/FeedbackLimits.h"
#include "model/ModelPreferences.h"

#include <gtest/gtest.h>

#include <optional>

namespace qmtest {
namespace {

// Drives the trigger-limit dialog without a user: a static show handler reads the box, changes it
// and presses a button while DoModal runs. The tests then compare the stored preference, the
// engine's run state, the model preferences and the feedback limits. These outlive a single
// dialog, so the fixture saves the shared ones when it is built and puts them back when it is
// destroyed. A small dialog of its own covers the check-box exchange routines, called directly
// with no modal run.
class TriggerLimitDlgTest : public ::testing::Test {
protected:
    ~TriggerLimitDlgTest() override
    {
        // The handler is static and may hold references to a finished test's locals, so it must
        // not outlive the test.
        CDialog::SetShowHandler(nullptr);
        CPreferences::Get().m_triggerLimit = limitWas;
        synth.GetRunState().SetTriggerLimitMode(limitWas);
        // Comes last, so that it overrides anything the mode call above does to the model
        // preferences. The members, synth included, are still alive while this body runs.
        SetModelPreferences(modelWas);
    }

    // Members are initialised in this order: both saved values are taken before the engine exists,
    // and loop comes before synth, which uses its clock.
    int limitWas = CPreferences::Get().m_triggerLimit;
    ModelPreferences modelWas = GetModelPreferences();
    ScopedRunMode runMode{0};
    CGuiLoopScope loop;
    CSynth synth{nullptr, loop.clock};
};

TEST_F(TriggerLimitDlgTest, OkStores1000ForATickedBoxAnd1ForAClearOneAndSetsTheLimits)
{
    struct Row {
        int preference;
        std::optional<int> tick; // the box as the user leaves it; none: untouched
        int shown;
        int stored;
        FeedbackLimits limits;
    };
    // In the fourth row, preference 1000 shows the box ticked (1), the handler clears it, and OK
    // stores 1 with the high limits.
    const Row rows[] = {
        {20, std::nullopt, 1, 1000, kNormalFeedbackLimits}, // anything but 1 shows ticked, and stores 1000
        {1, std::nullopt, 0, 1, kHighFeedbackLimits},
        {1, 1, 0, 1000, kNormalFeedbackLimits},
        {1000, 0, 1, 1, kHighFeedbackLimits},
        {0, 2, 1, 1000, kNormalFeedbackLimits}, // an indeterminate box counts as ticked (non-zero)
    };
    for (const Row& row : rows) {
        CPreferences::Get().m_triggerLimit = row.preference;
        // Stays empty if the handler never runs, and an empty optional equals no int, so the check
        // below fails even where 0 is expected.
        std::optional<int> shown;
        CDialog::SetShowHandler([&](CDialog& dialog) {
            // Read before the row's tick is applied, so this is the state the dialog itself gave
            // the box.
            shown = dialog.GetCheck(CTriggerLimitDlg::kNormalLimitsBox);
            if (row.tick)
                dialog.SetCheck(CTriggerLimitDlg::kNormalLimitsBox, *row.tick);
            dialog.PressButton(IDOK);
        });
        CTriggerLimitDlg dialog;
        dialog.m_synth = &synth;
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(shown, row.shown) << "preference " << row.preference;
        EXPECT_EQ(CPreferences::Get().m_triggerLimit, row.stored) << "preference " << row.preference;
        EXPECT_EQ(synth.GetRunState().GetTriggerLimitMode(), row.stored);
        EXPECT_EQ(GetModelPreferences().triggerLimitMode, row.stored) << "components without an engine follow it";
        EXPECT_EQ(GetFeedbackLimits().limit, row.limits.limit) << "preference " << row.preference;
        EXPECT_EQ(GetFeedbackLimits().extra, row.limits.extra);
    }
}

TEST_F(TriggerLimitDlgTest, CancelChangesNothingAndWithoutAnEngineOnlyThePreferenceChanges)
{
    // 20 is neither of the values OK can store, so an unwanted write of 1 or 1000 would show.
    synth.GetRunState().SetTriggerLimitMode(20);
    CPreferences::Get().m_triggerLimit = 20;
    CDialog::SetShowHandler([](CDialog& dialog) {
        dialog.SetCheck(CTriggerLimitDlg::kNormalLimitsBox, 0);
        dialog.PressButton(IDCANCEL);
    });
    {
        CTriggerLimitDlg dialog;
        dialog.m_synth = &synth;
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
    EXPECT_EQ(CPreferences::Get().m_triggerLimit, 20);
    EXPECT_EQ(GetFeedbackLimits().limit, kNormalFeedbackLimits.limit);

    CDialog::SetShowHandler([](CDialog& dialog) {
        dialog.SetCheck(CTriggerLimitDlg::kNormalLimitsBox, 0);
        dialog.PressButton(IDOK);
    });
    // With m_synth left unset, OK still stores 1 as the preference, but the run state keeps the 20
    // set at the start and the limits stay normal.
    CTriggerLimitDlg dialog; // no engine
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(CPreferences::Get().m_triggerLimit, 1);
    EXPECT_EQ(synth.GetRunState().GetTriggerLimitMode(), 20);
    EXPECT_EQ(GetFeedbackLimits().limit, kNormalFeedbackLimits.limit);
}

// A dialog with one check box exchanged both ways.
class CheckDialog : public CDialog {
public:
    CheckDialog()
        : CDialog(DialogTemplate{1, "Check", 200, 80, {{DialogControl::CheckBox, 10, "Box", {8, 8, 190, 24}}}}, nullptr)
    {}
    int asInt = 0;
    bool asBool = false;
    // With save true the box is copied into the member, with false the member into the box;
    // boolean picks which of the two members takes part.
    void Exchange(bool save, bool boolean)
    {
        CDataExchange dx(this, save);
        if (boolean)
            DDX_CheckBool(&dx, 10, asBool);
        else
            DDX_Check(&dx, 10, asInt);
    }
};

TEST_F(TriggerLimitDlgTest, CheckBoxExchangeTakesOnlyATickedBoxAsTrue)
{
    CheckDialog dialog;
    struct Row {
        int state;
        int asInt;
        bool asBool;
    };
    // State 2 is kept as 2 by the int exchange but gives false as a bool. The row before leaves
    // asBool true, so the false has to be written.
    for (const Row& row : {Row{0, 0, false}, Row{1, 1, true}, Row{2, 2, false}}) {
        dialog.SetCheck(10, row.state);
        dialog.Exchange(true, false);
        dialog.Exchange(true, true);
        EXPECT_EQ(dialog.asInt, row.asInt) << "state " << row.state;
        EXPECT_EQ(dialog.asBool, row.asBool) << "state " << row.state;
    }
    // The box is still in state 2 from the last row, so reading 1 proves the write.
    dialog.asBool = true;
    dialog.Exchange(false, true);
    EXPECT_EQ(dialog.GetCheck(10), 1);
    dialog.asInt = 2;
    dialog.Exchange(false, false);
    EXPECT_EQ(dialog.GetCheck(10), 2);
}

} // namespace
} // namespace qmtest
