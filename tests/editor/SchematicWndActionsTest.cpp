// The editor window's actions: a drag's move and an edit box's new text
// become steps that Ctrl+Z undoes and Ctrl+Y or Ctrl+Shift+Z redoes, with
// the engine's modified mark following them; and the recovery timer, which
// after changes writes one recovery copy through its host per period, and
// switches recovery off with a message when the copy fails.

#include "EditorFixture.h"

#include "components/data/ports/InstEditBase.h"
#include "editor/actions/ActionOffsetSelected.h"
#include "engine/CodeChangeNotification.h"
#include "sound/InstStreamCode.h"
#include "engine/EditChangeNotification.h"
#include "engine/Preferences.h"
#include "model/Link.h"
#include "model/LinkPoints.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "platform/MessageBox.h"
#include "platform/WindowInput.h"

namespace qmtest {
namespace {

// These tests drive a real editor window with mouse and key messages, or hand it actions and
// change records directly, and then read the result from the components, the undo stack and the
// synth's modified mark. A change goes into the window's stack, and undo and redo walk that stack,
// so most tests depend on the steps made before each check. The recovery tests move a manual clock
// forward instead of waiting, and count the calls that reach a fake host. Preferences, noted
// modifiers and the message box handler outlive a test, so the destructor puts them back.
class SchematicWndActionsTest : public EditorTest {
protected:
    // At zoom 8 one schematic unit is 8 pixels, which all the pixel distances below rely on: a
    // move by 16 and 8 pixels is one by 2 and 1 units.
    SchematicWndActionsTest() { root->SetZoom(8); }
    ~SchematicWndActionsTest() override
    {
        // This also runs when an ASSERT leaves a test early, so no held modifier, handler or
        // recovery setting reaches the next test.
        qm::NoteModifiers(false, false, false);
        qm::SetMessageBoxHandler({});
        CPreferences::Get().m_enableAutoRecovery = savedRecovery;
        CPreferences::Get().m_recoverySaveFrequency = savedFrequency;
    }

    // Presses at one point, moves once and releases, in window pixels. SendMessage returns only
    // after the window has handled each message, so the whole drag is done when this returns.
    void Drag(CPoint from, CPoint to)
    {
        const HWND hwnd = window.GetSafeHwnd();
        SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
        SendMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
        SendMessage(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    }
    // WM_KEYDOWN carries no modifier state, so the modifiers are noted before the message and
    // cleared after it; otherwise a later Drag or Key would run with Ctrl still held.
    // NoteModifiers takes shift before control, the reverse of the order here.
    void Key(UINT key, bool control, bool shift = false)
    {
        qm::NoteModifiers(shift, control, false);
        SendMessage(window.GetSafeHwnd(), WM_KEYDOWN, key, 0);
        qm::NoteModifiers(false, false, false);
    }

    // Initialised while the fixture is built, before a test body can change the preferences, so
    // these hold the values the destructor must write back.
    const bool savedRecovery = CPreferences::Get().m_enableAutoRecovery;
    const int savedFrequency = CPreferences::Get().m_recoverySaveFrequency;
};

// One drag makes one step, and each key press is then checked for both the module's place and the
// modified mark.
TEST_F(SchematicWndActionsTest, UndoAndRedoKeysTakeADragsMoveBackAndForthWithTheModifiedMark)
{
    CInstCustom* module = AddModule(10, 10);
    EXPECT_FALSE(synth.IsModified());
    Drag(CPoint(84, 84), CPoint(104, 75));
    // The drag is 20 pixels right and 9 up, or 2.5 and 1.125 units at zoom 8; the module moves by
    // whole units, 2 and 1, from (10, 10) to (12, 9).
    ASSERT_EQ(module->GetX(), 12);
    ASSERT_EQ(module->GetY(), 9);
    EXPECT_TRUE(synth.IsModified());
    EXPECT_EQ(window.GetUndoStack().GetUndoCount(), 1u) << "one drag, one step";

    struct Row {
        UINT key;
        bool shift;
        int x, y;
        bool modified;
    };
    // Each row starts from the state the row before it left, so their order matters. The second
    // undo finds the stack empty and must leave both place and mark alone.
    const Row rows[] = {
        {'Z', false, 10, 10, false},                                                        // back where it was opened
        {'Z', false, 10, 10, false},                                                        // nothing more to undo
        {'Y', false, 12, 9, true},   {'Z', false, 10, 10, false}, {'Z', true, 12, 9, true}, // Ctrl+Shift+Z redoes too
    };
    for (const Row& row : rows) {
        Key(row.key, true, row.shift);
        EXPECT_EQ(module->GetX(), row.x) << static_cast<char>(row.key) << row.shift;
        EXPECT_EQ(module->GetY(), row.y);
        EXPECT_EQ(synth.IsModified(), row.modified);
    }
    // The last row left the module at 12, so an undo made by mistake would show as 10.
    Key('Z', false);
    EXPECT_EQ(module->GetX(), 12) << "Z without Ctrl undoes nothing";
}

// The modified mark has two sources, the distance from the saved place in the undo stack and
// changes the stack knows nothing of. Undo can take back only the first.
TEST_F(SchematicWndActionsTest, AChangeBesideTheUndoStackKeepsTheDocumentModifiedThroughUndo)
{
    // The change beside the stack comes before the drag (the engine marked
    // while the stack stood at the opened state) or after it (the window told).
    struct Case {
        const char* name;
        bool before;
    };
    int row = 0;
    for (const Case c : {Case{"engine marked first", true}, Case{"window told after the drag", false}}) {
        SCOPED_TRACE(c.name);
        // The second case's module lies 20 units lower, clear of the first one: at y 30, grabbed
        // at pixel 84 + 160 = 244, which is 30.5 units. The row counter goes up only on the next
        // line, after its use here.
        CInstCustom* module = AddModule(10, 10 + 20 * row);
        const LONG y = 84 + 160 * row++;
        // Makes the present place in the stack the saved one, so the step left by the first case
        // does not count as a change in the second.
        window.MarkSaved();
        ASSERT_FALSE(synth.IsModified());
        if (c.before)
            synth.SetModified(true);
        Drag(CPoint(84, y), CPoint(104, y));
        ASSERT_EQ(module->GetX(), 12);
        if (!c.before)
            window.NoteUnrecordedChange();
        Key('Z', true);
        EXPECT_EQ(module->GetX(), 10);
        EXPECT_TRUE(synth.IsModified()) << "undone to the saved place, but the other change stays";
        Key('Y', true);
        EXPECT_TRUE(synth.IsModified());
        // Saving takes in the change beside the stack and moves the saved place to after the drag.
        // From here the stack alone decides: undo leaves the saved place and sets the mark, redo
        // returns to it and clears the mark.
        window.MarkSaved();
        EXPECT_FALSE(synth.IsModified());
        Key('Z', true);
        EXPECT_TRUE(synth.IsModified());
        Key('Y', true);
        EXPECT_FALSE(synth.IsModified()) << "back at the saved state";
    }
}

// A step must remember where its components really went, not just the pixel distance it was asked
// for.
TEST_F(SchematicWndActionsTest, UndoingAMoveRestoresThePlaceAfterAZoomChangeAndAtTheAreasEdge)
{
    CInstCustom* a = AddModule(10, 10);
    CInstCustom* b = AddModule(1020, 5);
    const std::vector<CModuleRef> both{CModuleRef(a), CModuleRef(b)};
    // 40 pixels at zoom 8 are 5 units; b stops at the area's last place.
    window.DoAction(std::make_unique<CActionOffsetSelected>(&Model(), both, 40.0f, 0.0f));
    EXPECT_EQ(a->GetX(), 15);
    // The place b stopped at is read here and not written out as a number; the redo at the end
    // must reach the same one.
    const int stopped = b->GetX();
    EXPECT_LT(stopped, 1025);
    // At zoom 3 the same 40 pixels would be about 13 units, so an undo that converted them again
    // would put a near 2 instead of 10.
    root->SetZoom(3);
    EXPECT_TRUE(window.UndoStep());
    EXPECT_EQ(a->GetX(), 10) << "five units back, whatever the zoom";
    // Taking the full five units off the stopped place would give less than 1020, because b moved
    // by fewer than five.
    EXPECT_EQ(b->GetX(), 1020) << "the stopped one where it was";
    EXPECT_TRUE(window.RedoStep());
    EXPECT_EQ(a->GetX(), 15);
    EXPECT_EQ(b->GetX(), stopped);
}

// An action made inside one synchronised copy is repeated in the others, and the whole set counts
// as one step for undo and redo.
TEST_F(SchematicWndActionsTest, AMoveInsideASynchronisedModuleIsMadeInEachCopyAndUndoneWithIt)
{
    // Three copies of one module (sync id 5), each holding a part at
    // (4, 4); one copy's part also in a second module of its own id.
    CInstCustom* copies[3];
    CInst* parts[3];
    for (int i = 0; i < 3; ++i) {
        copies[i] = AddModule(10 + 10 * i, 10);
        copies[i]->SetSyncId(5);
        parts[i] = copies[i]->GetContents().AddComponent(std::make_unique<CEditorTestPart>(copies[i], 4, 4));
    }
    CInstCustom* unrelated = AddModule(50, 10);
    unrelated->SetSyncId(6);
    // This part has the same place as those in the copies, so only the different sync id can keep
    // it from moving.
    CInst* unrelatedPart = unrelated->GetContents().AddComponent(std::make_unique<CEditorTestPart>(unrelated, 4, 4));
    // The copy being shown decides whether clones are made, so it must be entered before the
    // action. The middle one is used, with a copy on either side to be found.
    ASSERT_TRUE(Model().EnterModule(CModuleRef(copies[1])));
    ASSERT_EQ(Model().GetCurrentModule().GetComponent(), copies[1]);
    ASSERT_TRUE(CModuleRef(copies[1]).HasSyncedCopies());
    window.DoAction(std::make_unique<CActionOffsetSelected>(&Model(), std::vector{CModuleRef(parts[1])}, 16.0f, 8.0f));
    const std::vector<CAction*> entries = window.GetUndoStack().GetUndoActions();
    ASSERT_EQ(entries.size(), 3u) << "the action and a clone for each other copy";
    // The flag marks an entry that belongs to the step of the one before it. The first entry has
    // none, and the two clones have it, so a single undo takes back all three.
    EXPECT_FALSE(entries[0]->GetFlag());
    EXPECT_TRUE(entries[1]->GetFlag());
    EXPECT_TRUE(entries[2]->GetFlag());
    for (CInst* part : parts) {
        EXPECT_EQ(part->GetX(), 6);
        EXPECT_EQ(part->GetY(), 5);
    }
    EXPECT_EQ(unrelatedPart->GetX(), 4) << "another id is no copy";
    EXPECT_TRUE(window.UndoStep());
    EXPECT_EQ(window.GetUndoStack().GetUndoCount(), 0u) << "one step";
    for (CInst* part : parts)
        EXPECT_EQ(part->GetX(), 4);
    EXPECT_FALSE(synth.IsModified());
    EXPECT_TRUE(window.RedoStep());
    for (CInst* part : parts)
        EXPECT_EQ(part->GetY(), 5);
    // Shown outside any synchronised module, the move has no clones.
    ASSERT_TRUE(Model().GoToParent());
    ASSERT_EQ(Model().GetCurrentModule().GetComponent(), root);
    window.DoAction(std::make_unique<CActionOffsetSelected>(&Model(), std::vector{CModuleRef(copies[0])}, 8.0f, 0.0f));
    // GetUndoCount counts entries, not steps: the redo brought back three, and this move adds just
    // one, although the moved module itself has a sync id.
    EXPECT_EQ(window.GetUndoStack().GetUndoCount(), 4u);
}

// Both the box and the sink are built with this type, whose symbol the edit box test sets up
// before it makes either.
constexpr short kBoxType = 962;

// Overrides nothing, so the text handling and the triggers under test are those of CInstEditBase
// itself.
class CBox : public CInstEditBase {
public:
    using CInstEditBase::CInstEditBase;
};

// Counts the triggers the box sends on.
class CTriggerSink : public CInst {
public:
    using CInst::CInst;
    // Counts and passes nothing further, so the number is exactly how often the linked box sent
    // its text.
    void L2R_TriggerId(int /*id*/, short) override { ++triggers; }
    int triggers = 0;
};

// Deleting a component also removes its link, and undo has to bring back both.
TEST_F(SchematicWndActionsTest, TheDeleteKeyDeletesTheSelectionAsAStepToUndo)
{
    CInst* first = AddPart(4, 4);
    CInst* second = AddPart(12, 4);
    ASSERT_NE(root->CreateLink(first, second, 0, 0), nullptr);
    Model().SetSelected(CModuleRef(second), true);
    Key(VK_DELETE, false);
    ASSERT_EQ(root->GetContents().GetComponentCount(), 1);
    EXPECT_EQ(root->GetContents().GetLinkCount(), 0);
    EXPECT_TRUE(Model().GetSelection().empty());
    EXPECT_TRUE(synth.IsModified());
    Key('Z', true);
    ASSERT_EQ(root->GetContents().GetComponentCount(), 2);
    // The same object returns at its old index, so pointers to it held before the deletion are
    // good again after the undo.
    EXPECT_EQ(root->GetContents().GetComponent(1), second);
    EXPECT_EQ(root->GetContents().GetLinkCount(), 1);
    // The link must be joined to the connector again as well as listed in the module; the count
    // above would not show a link missing at its end.
    EXPECT_EQ(first->GetOutput(0)->GetLinks().size(), 1u);
    EXPECT_FALSE(synth.IsModified());
    // The undo brought the component back without selecting it, so Delete has nothing to work on.
    Key(VK_DELETE, false);
    EXPECT_EQ(root->GetContents().GetComponentCount(), 2) << "nothing selected";
}

// A moved pair's link keeps its bend points between them, in the copy too.
TEST_F(SchematicWndActionsTest, ACopysMoveTakesTheBendPointsBetweenTheMovedComponentsWithIt)
{
    // Each copy holds two linked parts with one bend point at (12, 8) between them.
    CInstCustom* copies[2];
    CLink* links[2];
    std::vector<CModuleRef> pairs[2];
    for (int i = 0; i < 2; ++i) {
        copies[i] = AddModule(10 + 10 * i, 10);
        copies[i]->SetSyncId(5);
        CInst* a = copies[i]->GetContents().AddComponent(std::make_unique<CEditorTestPart>(copies[i], 4, 4));
        CInst* b = copies[i]->GetContents().AddComponent(std::make_unique<CEditorTestPart>(copies[i], 20, 4));
        links[i] = copies[i]->CreateLink(a, b, 0, 0);
        ASSERT_NE(links[i], nullptr);
        links[i]->EnsurePoints().AddPoint(12, 8);
        pairs[i] = {CModuleRef(a), CModuleRef(b)};
    }
    ASSERT_TRUE(Model().EnterModule(CModuleRef(copies[0])));
    // Only the first copy's components are named, and no bend point is. The point follows because
    // both ends of its link move, by 2 and 1 units to (14, 9), and the second copy gets the same
    // through its clone.
    window.DoAction(std::make_unique<CActionOffsetSelected>(&Model(), pairs[0], 16.0f, 8.0f));
    for (CLink* link : links) {
        ASSERT_EQ(link->GetPoints()->GetCount(), 1);
        EXPECT_EQ(link->GetPoints()->GetX(0), 14);
        EXPECT_EQ(link->GetPoints()->GetY(0), 9);
    }
    EXPECT_TRUE(window.UndoStep());
    for (CLink* link : links)
        EXPECT_EQ(link->GetPoints()->GetX(0), 12);
}

// The edit has already changed the box when the window hears of it, so recording must not apply
// the text again, while undo and redo must.
TEST_F(SchematicWndActionsTest, AnEditBoxsNewTextIsAStepToUndo)
{
    // A function's static is initialised once, so the symbol is set up a single time in the
    // process, even if the test is repeated.
    static const bool built = [] {
        CreatePrimitiveSymbol(kBoxType).InitEditBox(ctString, ctString, 0xFF006000, "Text", 14.0f);
        return true;
    }();
    (void)built;
    auto* box =
        static_cast<CBox*>(root->GetContents().AddComponent(std::make_unique<CBox>(kBoxType, &synth, root, 4, 4)));
    auto* sink = static_cast<CTriggerSink*>(
        root->GetContents().AddComponent(std::make_unique<CTriggerSink>(kBoxType, &synth, root, 30, 4)));
    ASSERT_NE(root->CreateLink(box, sink, 0, 0), nullptr);
    CEditBaseStateData typed("new");
    box->SetData(&typed); // what the in-place edit did
    EXPECT_EQ(sink->triggers, 1);
    // The box never held "old" in this test, so when undo brings that text back it can only have
    // come from the record.
    CEditChangeRecord record;
    record.component = box;
    record.before = "old";
    record.after = "new";
    SendEditChange(&synth, record);
    EXPECT_STREQ(box->GetText().GetString(), "new");
    EXPECT_EQ(sink->triggers, 1) << "recording the change sends the text on no second time";
    EXPECT_TRUE(synth.IsModified());
    Key('Z', true);
    EXPECT_STREQ(box->GetText().GetString(), "old");
    EXPECT_EQ(sink->triggers, 2) << "the old text is sent on";
    Key('Y', true);
    EXPECT_STREQ(box->GetText().GetString(), "new");
    EXPECT_EQ(sink->triggers, 3);
    // An edit that changed nothing is no step.
    record.before = record.after;
    // The earlier redo left one entry on the stack, and a record with equal texts before and after
    // must add none to it.
    SendEditChange(&synth, record);
    EXPECT_EQ(window.GetUndoStack().GetUndoCount(), 1u);
}

// A component whose state is a code editor's; it counts the states it is handed.
class CCodePart : public CEditorTestPart {
public:
    using CEditorTestPart::CEditorTestPart;
    // Takes a copy and counts it; any other kind of state is ignored. A test that writes held
    // directly is not counted, so applied shows only the states others handed in.
    void SetData(CStateData* data) override
    {
        if (auto* state = dynamic_cast<CMultiLineStateData*>(data)) {
            held = *state;
            ++applied;
        }
    }
    // Returns a new object that the part keeps no pointer to, so whoever asks for it has to free
    // it.
    CStateData* GetData() override { return new CMultiLineStateData(held); }
    CMultiLineStateData held;
    int applied = 0;
};

// Each row changes one thing in the state, or nothing, and expects a step only if something
// differs.
TEST_F(SchematicWndActionsTest, TheEndOfACodeEditIsAStepToUndoWhenTextMarkersOrTopLineChanged)
{
    CMultiLineStateData before;
    before.text = "a = 1";
    before.markers[2] = 0x100;
    before.topLine = 1;
    struct Row {
        const char* what;
        void (*change)(CMultiLineStateData&);
        bool step;
    };
    const Row rows[] = {
        {"nothing", [](CMultiLineStateData&) {}, false},
        {"the text", [](CMultiLineStateData& s) { s.text = "a = 2"; }, true},
        {"a marker", [](CMultiLineStateData& s) { s.markers[2] = 0x101; }, true},
        {"the top line", [](CMultiLineStateData& s) { s.topLine = 0; }, true},
    };
    for (const Row& row : rows) {
        auto* part =
            static_cast<CCodePart*>(root->GetContents().AddComponent(std::make_unique<CCodePart>(root, 10, 10)));
        CMultiLineStateData after = before;
        row.change(after);
        // Written past SetData on purpose, so that applied stays 0 and a state handed back while
        // recording would be noticed.
        part->held = after; // where the edit left the component
        // The rows share one stack, so each compares with the count at its own start.
        const std::size_t steps = window.GetUndoStack().GetUndoCount();
        // The result is 1 for the unchanged row too, so it says nothing about whether a step was
        // made; the stack's count does.
        EXPECT_EQ(SendCodeChange(&synth, part, nullptr, true, before, after), 1) << row.what;
        ASSERT_EQ(window.GetUndoStack().GetUndoCount(), steps + (row.step ? 1 : 0)) << row.what;
        EXPECT_EQ(part->applied, 0) << row.what << ": the component keeps the state the edit left";
        if (!row.step)
            continue;
        Key('Z', true);
        EXPECT_TRUE(part->held == before) << row.what;
        Key('Y', true);
        EXPECT_TRUE(part->held == after) << row.what;
        // One state from the undo and one from the redo; the recording itself handed over none.
        EXPECT_EQ(part->applied, 2) << row.what;
    }
}

// An edit in a DSP code component's in-place editor, which joins its lines
// with CR LF: the end of the edit is a step to undo, and undoing it gives
// back the text the component held before, its LF line ends included; an
// edit that changed no text leaves the bytes as they were and is no step.
TEST_F(SchematicWndActionsTest, UndoingACodeEditGivesBackTheTextByteForByte)
{
    const CString original = "streamin in; streamout out;\nout = in * 0.5;\n";
    const CString asEdited = "streamin in; streamout out;\r\nout = in * 0.5;\r\n";
    const CString typed = "streamin in; streamout out;\r\nout = in * 0.25;\r\n";
    auto* code = static_cast<CInstStreamCode*>(root->CreateComponentAt(16, 16, CInstStreamCode::kDspCodeTypeId, 8));
    CMultiLineStateData start;
    start.text = original;
    code->SetData(&start);
    // Only the text will differ between these: editorStart gets the CR LF form of what the
    // component holds with LF, and editorEnd gets the typed text further down.
    CMultiLineStateData editorStart = start, editorEnd = start;
    editorStart.text = asEdited;
    // Counted after the component is made and filled, so only what the edits add is measured.
    const std::size_t steps = window.GetUndoStack().GetUndoCount();

    // Opened and closed without typing.
    code->OnEditorStateChange(editorStart, editorStart);
    EXPECT_EQ(code->GetState().text, original) << "the untouched text keeps its line ends";
    EXPECT_EQ(window.GetUndoStack().GetUndoCount(), steps) << "no step";

    // Typed into: every keystroke hands the component the editor's text.
    editorEnd.text = typed;
    // The order follows a real edit: by the time its end is reported, the component already holds
    // the typed text, so the text from before must have been kept earlier.
    code->OnEditorTextChange(editorEnd);
    code->OnEditorStateChange(editorStart, editorEnd);
    ASSERT_EQ(window.GetUndoStack().GetUndoCount(), steps + 1) << "the edit is a step";
    EXPECT_EQ(code->GetState().text, typed);
    Key('Z', true);
    // The editor's starting text has CR LF, so an undo that restored editorStart would fail here.
    EXPECT_EQ(code->GetState().text, original) << "undone byte for byte";
    EXPECT_EQ(code->GetCodeText(), original);
    Key('Y', true);
    EXPECT_EQ(code->GetState().text, typed) << "redone";
    Key('Z', true);
    EXPECT_EQ(code->GetState().text, original);
    EXPECT_FALSE(synth.IsModified()) << "undone to the opened state";
}

// A change a component made to itself (its status pane resized, say),
// handed to the window with the records before and after: in a
// synchronised module a step made in each copy and undone with it; outside
// the editor the window keeps no step and leaves the change as it was made.
TEST_F(SchematicWndActionsTest, AComponentsOwnChangeIsAStepInEachCopyThatUndoTakesBack)
{
    // Both copies start with the same text, and only the first will be changed by hand.
    CInstCustom* copies[2];
    CCodePart* parts[2];
    for (int i = 0; i < 2; ++i) {
        copies[i] = AddModule(10 + 10 * i, 10);
        copies[i]->SetSyncId(5);
        parts[i] = static_cast<CCodePart*>(
            copies[i]->GetContents().AddComponent(std::make_unique<CCodePart>(copies[i], 4, 4)));
        parts[i]->held.text = "before";
    }
    ASSERT_TRUE(Model().EnterModule(CModuleRef(copies[0])));
    CMultiLineStateData before, after;
    before.text = "before";
    after.text = "after";
    parts[0]->held = after; // the gesture changed the component
    // Clones are handed over, so before and after can be used again for the second call below. The
    // other copy, still at "before", must get the new text through the action's clone.
    ASSERT_TRUE(window.RecordMadeChange(CModuleRef(parts[0]), before.Clone(), after.Clone()));
    EXPECT_EQ(window.GetUndoStack().GetUndoCount(), 2u) << "the step and its clone";
    EXPECT_TRUE(synth.IsModified());
    for (CCodePart* part : parts)
        EXPECT_EQ(part->held.text, "after");
    Key('Z', true);
    EXPECT_EQ(window.GetUndoStack().GetUndoCount(), 0u) << "one step";
    for (CCodePart* part : parts)
        EXPECT_EQ(part->held.text, "before");
    EXPECT_FALSE(synth.IsModified());

    // With editing off the call is refused: the changed part keeps its new text, and the other
    // copy is not brought into line, so the two differ from here on.
    window.SetEditing(false);
    parts[0]->held = after;
    EXPECT_FALSE(window.RecordMadeChange(CModuleRef(parts[0]), before.Clone(), after.Clone()));
    EXPECT_EQ(window.GetUndoStack().GetUndoCount(), 0u);
    EXPECT_EQ(parts[0]->held.text, "after");
    EXPECT_EQ(parts[1]->held.text, "before");
    window.SetEditing(true);
}

// Takes the place of the application, with an answer the test can choose and a count of each call.
class CFakeRecoveryHost : public IRecoveryHost {
public:
    bool SaveRecoveryCopy() override
    {
        // The attempt is counted before the answer is given, so a failed copy counts as well.
        ++saves;
        return succeed;
    }
    void OnRecoveryOff() override { ++offs; }
    bool succeed = true;
    int saves = 0, offs = 0;
};

// A period that ends with nothing changed writes nothing, and several changes within one period
// share a copy.
TEST_F(SchematicWndActionsTest, TheRecoveryTimerWritesOneCopyPerPendingChange)
{
    CPreferences::Get().m_enableAutoRecovery = true;
    CPreferences::Get().m_recoverySaveFrequency = 30;
    CFakeRecoveryHost host;
    window.SetRecoveryHost(&host);
    window.TakeFocus();
    CInstCustom* module = AddModule(10, 10);
    const std::vector<CModuleRef> one{CModuleRef(module)};
    EXPECT_FALSE(window.IsRecoveryTimerRunning()) << "nothing changed yet";
    window.DoAction(std::make_unique<CActionOffsetSelected>(&Model(), one, 8.0f, 0.0f));
    EXPECT_TRUE(window.IsRecoveryTimerRunning());
    // The period of 30 s is 30,000 ms, so the clock stops one millisecond short and then takes the
    // last one, which pins the exact moment.
    loop.Step(29999);
    EXPECT_EQ(host.saves, 0);
    loop.Step(1);
    EXPECT_EQ(host.saves, 1);
    loop.Step(30000);
    loop.Step(30000);
    EXPECT_EQ(host.saves, 1) << "no change since";
    window.DoAction(std::make_unique<CActionOffsetSelected>(&Model(), one, 8.0f, 0.0f));
    window.DoAction(std::make_unique<CActionOffsetSelected>(&Model(), one, 8.0f, 0.0f));
    loop.Step(30000);
    EXPECT_EQ(host.saves, 2) << "two changes, one copy";
    window.UndoStep();
    loop.Step(30000);
    EXPECT_EQ(host.saves, 3) << "an undo is a change";
    EXPECT_EQ(host.offs, 0);
}

// The period is checked at the limit's edge, and for seconds whose milliseconds do not fit in 32
// bits.
TEST_F(SchematicWndActionsTest, ARecoveryPeriodLongerThanADayWaitsADay)
{
    // Seconds whose milliseconds pass 2^32 would wrap to a short period
    // (4,294,968 s to 704 ms): the period is at most 86,400 s.
    constexpr ULONGLONG kDay = 86'400'000;
    // The window's timers run on a clock of their own, which the engine's
    // 10 ms timer is not on: a day of the fixture's clock would tick the
    // engine 8.6 million times.
    CManualClock windowClock;
    // Puts the fixture's clock back even when an ASSERT leaves the test early. It is declared
    // after windowClock and so destroyed before it, which keeps the loop from holding a clock that
    // is gone.
    struct ClockBack {
        IClock& clock;
        ~ClockBack() { GetGuiLoop().SetClock(clock); }
    } back{loop.clock};
    GetGuiLoop().SetClock(windowClock);
    // The first value is one second over the limit. Wrapped at 32 bits, the second would fire
    // after 704 ms, while the third would wait 705,032,704 ms, more than eight days, so both the
    // early and the late check are needed.
    for (const int seconds : {86'401, 4'294'968, 5'000'000, 2'147'483'647}) {
        SCOPED_TRACE(seconds);
        CPreferences::Get().m_enableAutoRecovery = true;
        CPreferences::Get().m_recoverySaveFrequency = seconds;
        CFakeRecoveryHost host;
        // A window of its own for each value, so no timer or pending change is carried over from
        // the last one.
        CSchematicWnd other;
        other.AttachSynth(&synth);
        ASSERT_TRUE(other.CreateWindowUnder(nullptr, 200, 100));
        other.SetRecoveryHost(&host);
        other.TakeFocus();
        CInstCustom* module = AddModule(10, 10);
        other.DoAction(
            std::make_unique<CActionOffsetSelected>(&other.GetModel(), std::vector{CModuleRef(module)}, 8.0f, 0.0f));
        // Advancing only moves the time; it is the Pump after it that lets due timers run. One
        // millisecond before the day is over nothing may be written, and with the next one the
        // copy is due.
        windowClock.Advance(kDay - 1);
        loop.Pump();
        EXPECT_EQ(host.saves, 0);
        windowClock.Advance(1);
        loop.Pump();
        EXPECT_EQ(host.saves, 1);
        other.SetRecoveryHost(nullptr);
        other.DestroyWindow();
        // The synth was attached to the window that ends with this pass, so the fixture's window
        // is made its view again.
        synth.SetSchematicView(&window);
    }
}

// A copy can fail because the host reports it or because there is no host at all; both must end
// the same way.
TEST_F(SchematicWndActionsTest, AFailedRecoveryCopySwitchesRecoveryOffWithAMessageOnce)
{
    struct Case {
        bool withHost;
    };
    for (const Case c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.withHost);
        // Set afresh in each case, because the failure in the first one switches the preference
        // itself off.
        CPreferences::Get().m_enableAutoRecovery = true;
        CPreferences::Get().m_recoverySaveFrequency = 1;
        CFakeRecoveryHost host;
        host.succeed = false;
        CSchematicWnd other;
        other.AttachSynth(&synth);
        ASSERT_TRUE(other.CreateWindowUnder(nullptr, 200, 100));
        other.SetRecoveryHost(c.withHost ? &host : nullptr);
        other.TakeFocus();
        std::vector<std::string> messages;
        // Answers at once in place of a box that would wait for a click, and keeps the text. It
        // refers to the local messages, so it is taken out again below before they go.
        qm::SetMessageBoxHandler([&](const qm::MessageBoxRequest& request) {
            messages.push_back(request.text);
            return IDOK;
        });
        CInstCustom* module = AddModule(10, 10);
        const std::vector<CModuleRef> one{CModuleRef(module)};
        other.DoAction(std::make_unique<CActionOffsetSelected>(&other.GetModel(), one, 8.0f, 0.0f));
        loop.Step(1000);
        EXPECT_EQ(host.saves, c.withHost ? 1 : 0);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("recovery"), std::string::npos) << messages[0];
        EXPECT_FALSE(CPreferences::Get().m_enableAutoRecovery);
        // The host is also told that recovery is off, when there is one to tell.
        EXPECT_EQ(host.offs, c.withHost ? 1 : 0);
        EXPECT_FALSE(other.IsRecoveryTimerRunning());
        other.DoAction(std::make_unique<CActionOffsetSelected>(&other.GetModel(), one, 8.0f, 0.0f));
        EXPECT_FALSE(other.IsRecoveryTimerRunning()) << "later changes start no timer";
        // Five more periods pass with a change pending, and the user must not be told a second
        // time.
        loop.Step(5000);
        EXPECT_EQ(messages.size(), 1u);
        qm::SetMessageBoxHandler({});
        other.DestroyWindow();
        synth.SetSchematicView(&window);
    }
}

} // namespace
} // namespace qmtest
