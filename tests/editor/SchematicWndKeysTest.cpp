// The editor window's keys: letters that place components below the
// selection or at the pointer, the keys the engine's computer keyboard
// hears (every key in the plug-in, where nothing edits), arrow keys with
// nothing selected, and Ctrl+Shift+Alt+T's trigger-limit dialog.

#include "EditorFixture.h"

#include "editor/dialogs/TriggerLimitDlg.h"
#include "engine/KeyListener.h"
#include "engine/Preferences.h"
#include "engine/SynthMidiDevices.h"
#include "engine/SynthRunState.h"
#include "model/FeedbackLimits.h"
#include "model/InstWirelessIn.h"
#include "platform/WindowInput.h"

#include <utility>
#include <vector>

namespace qmtest {
namespace {

using namespace Gdiplus;

// The keys the engine's computer keyboard hears: (down, key) in order.
class KeyLog : public IKeyListener {
public:
    // The repeat count and flags are dropped, so the tests compare only which keys arrived and in
    // what order.
    void OnKeyDown(UINT key, UINT /*repeat*/, UINT /*flags*/) override { keys.emplace_back(true, key); }
    void OnKeyUp(UINT key, UINT /*repeat*/, UINT /*flags*/) override { keys.emplace_back(false, key); }
    std::vector<std::pair<bool, UINT>> keys;
};

// Sends key messages straight to the editor window and checks both outcomes: what changed in the
// schematic, and what the log heard as the engine's listener. A key the window uses itself can
// still leave a release in the log.
class SchematicWndKeysTest : public EditorTest {
protected:
    SchematicWndKeysTest()
    {
        // Presses and releases have separate listener lists, so the one log is added to both and
        // has to be removed from both.
        synth.GetMidiDevices().AddKeyDownListener(&log);
        synth.GetMidiDevices().AddKeyUpListener(&log);
    }
    ~SchematicWndKeysTest() override
    {
        // The log is destroyed right after this body, while synth is not a member of this class
        // and lives on. Left registered, the log would be a dangling pointer there.
        synth.GetMidiDevices().RemoveKeyDownListener(&log);
        synth.GetMidiDevices().RemoveKeyUpListener(&log);
        qm::NoteModifiers(false, false, false);
    }

    // A press and a release of the key with the modifiers held.
    void Key(int vk, bool shift = false, bool ctrl = false, bool alt = false)
    {
        // The key messages carry no Shift, Ctrl or Alt, so the modifiers are noted before the
        // press and cleared only after the release.
        qm::NoteModifiers(shift, ctrl, alt);
        SendMessage(window.GetSafeHwnd(), WM_KEYDOWN, static_cast<WPARAM>(vk), 1);
        // The release's lParam is 0xC0000001: repeat count 1, bit 30 for a key that was down, bit
        // 31 for a key going up.
        SendMessage(window.GetSafeHwnd(), WM_KEYUP, static_cast<WPARAM>(vk), static_cast<LPARAM>(1 | 3u << 30));
        qm::NoteModifiers(false, false, false);
    }

    void MoveTo(int x, int y) { SendMessage(window.GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }

    // Lists the root's direct contents only, not what lies inside modules. The tests take the last
    // entry as the component just placed.
    std::vector<CInst*> Components() const
    {
        std::vector<CInst*> all;
        for (int i = 0; i < root->GetContents().GetComponentCount(); ++i)
            all.push_back(root->GetContents().GetComponent(i));
        return all;
    }

    KeyLog log;
};

TEST_F(SchematicWndKeysTest, ALetterPlacesItsTypeOneGridUnitBelowTheOneSelectedComponent)
{
    struct Row {
        int letter;
        int type;
        int right; // grid units right of the left edge of the selected component's rectangle
    };
    const Row rows[] = {
        {'M', CInstCustom::kTypeId, 2}, // a module sits two units in
        {'R', CInstWirelessIn::kTypeId, 0},
        {'A', 236, 1},
    };
    // The expected places are in grid units, so they must come out the same at both zooms.
    for (const float zoom : {8.0f, 5.0f}) {
        root->SetZoom(zoom);
        for (const Row& row : rows) {
            // Each pass adds another module at the same place, and the undo below removes only the
            // placed component. The selection is therefore cleared first, to leave exactly one
            // selected.
            CInst* selected = AddModule(20, 30);
            Model().ClearSelection();
            Model().SetSelected(CModuleRef(selected), true);
            // Read before the key, because placing moves the selection to the new component.
            const RectF below = CModuleRef(selected).GetGridRect();
            const std::size_t before = Components().size();
            log.keys.clear();
            Key(row.letter);
            ASSERT_EQ(Components().size(), before + 1) << char(row.letter) << " at zoom " << zoom;
            CInst* made = Components().back();
            EXPECT_EQ(made->GetTypeId(), row.type);
            // If the rectangle's left edge is 20, M lands at 22, R at 20 and A at 21.
            EXPECT_EQ(made->GetX(), static_cast<int>(below.X) + row.right) << char(row.letter) << " at zoom " << zoom;
            // The bottom edge is cut to a whole unit before one is added: a bottom of 34.5 gives
            // 35.
            EXPECT_EQ(made->GetY(), static_cast<int>(below.Y + below.Height) + 1);
            // The new component is the selection, and the key went no further.
            ASSERT_EQ(Model().GetSelection().size(), 1u);
            EXPECT_EQ(Model().GetSelection().front().GetComponent(), made);
            EXPECT_EQ(log.keys, (std::vector<std::pair<bool, UINT>>{{false, static_cast<UINT>(row.letter)}}))
                << "only the release reaches the engine";
            window.UndoStep();
            EXPECT_EQ(Components().size(), before) << "one step undoes the placing";
        }
    }
}

TEST_F(SchematicWndKeysTest, WithoutOneSelectedALetterPlacesAtThePointerAndWithShiftReachesTheEngine)
{
    root->SetZoom(8);
    // At zoom 8 the pixels (160, 248) are grid position (20, 31).
    MoveTo(160, 248);
    Key('M');
    ASSERT_EQ(Components().size(), 1u);
    EXPECT_EQ(Components().back()->GetX(), 20);
    EXPECT_EQ(Components().back()->GetY(), 31);

    // Two selected: at the pointer again.
    AddPart(60, 30);
    // Selects the module just placed and the new part, so there is no single component to place
    // below. The pointer at (400, 80) then gives (50, 10).
    for (CInst* c : Components())
        Model().SetSelected(CModuleRef(c), true);
    MoveTo(400, 80);
    Key('M');
    ASSERT_EQ(Components().size(), 3u);
    EXPECT_EQ(Components().back()->GetX(), 50);
    EXPECT_EQ(Components().back()->GetY(), 10);

    // The placing keys above may have left entries, so the log starts empty for each check from
    // here on.
    log.keys.clear();
    Key('M', true);
    EXPECT_EQ(Components().size(), 3u) << "Shift+M places nothing";
    EXPECT_EQ(log.keys, (std::vector<std::pair<bool, UINT>>{{true, 'M'}, {false, 'M'}}));
    // A letter bound to no type reaches the engine too.
    log.keys.clear();
    Key('K');
    EXPECT_EQ(Components().size(), 3u);
    EXPECT_EQ(log.keys, (std::vector<std::pair<bool, UINT>>{{true, 'K'}, {false, 'K'}}));
}

TEST_F(SchematicWndKeysTest, InThePlugInEveryKeyReachesTheEngineAndNothingEdits)
{
    ScopedRunMode plugin{2};
    root->SetZoom(8);
    CInst* part = AddPart(10, 10);
    // With a second component and a selected part, Delete, Tab and the arrows would have something
    // to act on.
    AddModule(30, 10);
    Model().SetSelected(CModuleRef(part), true);
    window.SetEditing(false);
    window.SetNavigation(false);
    const int keys[] = {'M',         'R',     VK_DELETE, VK_ESCAPE, VK_TAB, VK_RETURN, VK_HOME, VK_ADD,
                        VK_SUBTRACT, VK_LEFT, VK_DOWN,   VK_NEXT,   '1',    VK_F1,     'X',     'Z'};
    std::vector<std::pair<bool, UINT>> expected;
    for (int k : keys) {
        Key(k);
        expected.emplace_back(true, static_cast<UINT>(k));
        expected.emplace_back(false, static_cast<UINT>(k));
    }
    // These are the trigger-limit and undo shortcuts. The log holds bare key codes, so they appear
    // as plain T and Z, making 18 keys and 36 entries in all.
    Key('T', true, true, true);
    Key('Z', false, true);
    expected.insert(expected.end(), {{true, 'T'}, {false, 'T'}, {true, 'Z'}, {false, 'Z'}});
    EXPECT_EQ(log.keys, expected);
    EXPECT_EQ(Components().size(), 2u);
    EXPECT_EQ(Model().GetZoom(), 8.0f);
    EXPECT_EQ(Model().GetShownModule(), root);
    EXPECT_EQ(Model().GetSelection().size(), 1u);
    EXPECT_EQ(window.GetUndoStack().GetUndoCount(), 0u);
}

TEST_F(SchematicWndKeysTest, ArrowKeysWithNothingSelectedDoNothingAtAllAndDeleteDeletesTheSelection)
{
    CInst* part = AddPart(10, 10);
    for (int arrow : {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN}) {
        log.keys.clear();
        // Only the press is sent, not Key's press and release, so whatever the log holds comes
        // from the press.
        SendMessage(window.GetSafeHwnd(), WM_KEYDOWN, static_cast<WPARAM>(arrow), 1);
        EXPECT_TRUE(log.keys.empty()) << "arrow " << arrow << " is not forwarded";
    }
    Model().SetSelected(CModuleRef(part), true);
    log.keys.clear();
    SendMessage(window.GetSafeHwnd(), WM_KEYDOWN, static_cast<WPARAM>(VK_LEFT), 1);
    EXPECT_EQ(log.keys.size(), 1u) << "with a selection the engine hears it";
    Key(VK_DELETE);
    EXPECT_TRUE(Components().empty());
    // The single step is the delete's, so the Left press with a selection recorded none.
    EXPECT_EQ(window.GetUndoStack().GetUndoCount(), 1u);
}

TEST_F(SchematicWndKeysTest, CtrlShiftAltTOpensTheTriggerLimitDialogAndIsNotForwarded)
{
    CPreferences::Get().m_triggerLimit = 20;
    std::vector<int> shown;
    // The handler answers the dialog in the user's place while Key is still running: it clears the
    // box and presses OK.
    CDialog::SetShowHandler([&shown](CDialog& dialog) {
        shown.push_back(dialog.GetTemplateId());
        EXPECT_EQ(dialog.GetCheck(CTriggerLimitDlg::kNormalLimitsBox), 1) << "20 is not 1: normal limits";
        dialog.SetCheck(CTriggerLimitDlg::kNormalLimitsBox, 0);
        dialog.PressButton(IDOK);
    });
    Key('T', true, true, true);
    // The handler refers to the local vector, so it is removed before that goes out of scope.
    CDialog::SetShowHandler(nullptr);
    // Comparing the whole vector also proves that the dialog opened just once.
    EXPECT_EQ(shown, std::vector<int>{CTriggerLimitDlg::kTemplateId});
    // OK with the box cleared has to reach three places: the stored preference, the running
    // engine's mode and the feedback limits in force.
    EXPECT_EQ(CPreferences::Get().m_triggerLimit, 1);
    EXPECT_EQ(synth.GetRunState().GetTriggerLimitMode(), 1);
    EXPECT_EQ(GetFeedbackLimits().limit, kHighFeedbackLimits.limit);
    EXPECT_EQ(log.keys, (std::vector<std::pair<bool, UINT>>{{false, 'T'}})) << "the press is not forwarded";
    synth.GetRunState().SetTriggerLimitMode(1000);
}

} // namespace
} // namespace qmtest
