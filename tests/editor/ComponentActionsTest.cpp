// The actions that change one component or module as a whole: resizing the
// first selected component, replacing a component's state, changing sync
// ids, switching a module's automatic front panel or properties panel and
// renaming a wireless transmitter; each done, undone and redone, with and
// without a synchronised copy; and which components the delete and drop
// actions destroy with themselves.

#include "CountedComponent.h"
#include "EditorFixture.h"

#include "../model/WirelessFixture.h"
#include "../support/ArchiveBytes.h"
#include "editor/actions/ActionChangeSync.h"
#include "editor/actions/ActionDeleteSelected.h"
#include "editor/actions/ActionDropItems.h"
#include "editor/actions/ActionModuleToggles.h"
#include "editor/actions/ActionRenameComponent.h"
#include "editor/actions/ActionResizeSelected.h"
#include "editor/actions/ActionStateChange.h"
#include "model/ConnectorTypeId.h"
#include "model/InstWirelessIn.h"
#include "model/InstWirelessOut.h"
#include "model/StateData.h"

namespace qmtest {
namespace {

class CNumberState : public CStateData {
public:
    explicit CNumberState(int n) : number(n) {}
    std::unique_ptr<CStateData> Clone() const override { return std::make_unique<CNumberState>(number); }
    int number;
};

// A part that keeps a number as its state and the last size it was given.
class CStatefulPart : public CEditorTestPart {
public:
    using CEditorTestPart::CEditorTestPart;
    void SetData(CStateData* data) override { number = static_cast<CNumberState*>(data)->number; }
    CStateData* GetData() override { return new CNumberState(number); }
    bool CanResize() override { return true; }
    void Resize(float w, float h) override
    {
        width = w;
        height = h;
    }
    int number = 0;
    float width = 4, height = 3;
};

class ComponentActionsTest : public EditorTest {
protected:
    ComponentActionsTest() { root->SetZoom(8); }

    template <class Part = CStatefulPart>
    Part* AddTo(CInstCustom* module, int x, int y)
    {
        return static_cast<Part*>(module->GetContents().AddComponent(std::make_unique<Part>(module, x, y)));
    }
    std::vector<BYTE> Record(CInstCustom* module)
    {
        return SavedBytes([module](CArchive& ar) { module->Save(ar); });
    }
};

TEST_F(ComponentActionsTest, ResizingGivesTheFirstSelectedComponentEachSideAtLeastTwo)
{
    CStatefulPart* first = AddTo(root, 10, 10);
    CStatefulPart* second = AddTo(root, 20, 10);
    const struct {
        float w, h;         // asked
        float doneW, doneH; // given
    } rows[] = {{1, 2, 2, 2}, {7, 5, 7, 5}, {-3, 0, 2, 2}};
    for (const auto& row : rows) {
        CUndoStack stack;
        stack.Push(
            std::make_unique<CActionResizeSelected>(&Model(), RectF(10, 10, 4, 3), RectF(10, 10, row.w, row.h),
                                                    std::vector<CModuleRef>{CModuleRef(first), CModuleRef(second)}));
        EXPECT_EQ(first->width, row.doneW);
        EXPECT_EQ(first->height, row.doneH);
        stack.Undo();
        EXPECT_EQ(first->width, 4);
        EXPECT_EQ(first->height, 3);
        stack.Redo();
        EXPECT_EQ(first->width, row.doneW);
        EXPECT_EQ(second->width, 4) << "only the first is resized";
    }
    CUndoStack stack;
    stack.Push(
        std::make_unique<CActionResizeSelected>(&Model(), RectF(), RectF(0, 0, 9, 9), std::vector<CModuleRef>{}));
}

TEST_F(ComponentActionsTest, AStateChangeIsAStepAndItsCloneNeedsACounterpartOfTheSameType)
{
    CStatefulPart* part = AddTo(root, 10, 10);
    part->number = 1;
    window.RecordStateChange(part, std::make_unique<CNumberState>(2));
    EXPECT_EQ(part->number, 2);
    ASSERT_EQ(window.GetUndoStack().GetUndoCount(), 1u);
    ASSERT_TRUE(window.UndoStep());
    EXPECT_EQ(part->number, 1);
    ASSERT_TRUE(window.RedoStep());
    EXPECT_EQ(part->number, 2);

    // The same place in two modules: a part of the same type, and a module.
    CInstCustom* a = AddModule(30, 10);
    CInstCustom* same = AddModule(50, 10);
    CInstCustom* other = AddModule(70, 10);
    CStatefulPart* inA = AddTo(a, 2, 2);
    CStatefulPart* inSame = AddTo(same, 2, 2);
    AddModule(2, 2, other);
    const CActionStateChange change(&Model(), CModuleRef(inA), std::make_unique<CNumberState>(0),
                                    std::make_unique<CNumberState>(5));
    EXPECT_FALSE(change.CloneFor(CModuleRef(a), CModuleRef(other))) << "another type";
    std::unique_ptr<CAction> clone = change.CloneFor(CModuleRef(a), CModuleRef(same));
    ASSERT_NE(clone, nullptr);
    clone->Do();
    EXPECT_EQ(inSame->number, 5);
    clone->Undo();
    EXPECT_EQ(inSame->number, 0);
}

TEST_F(ComponentActionsTest, ChangingSyncIdsMakesNoClonesAndUndoGivesTheOldIdsBack)
{
    CInstCustom* edited = AddModule(10, 10);
    CInstCustom* copy = AddModule(40, 10);
    std::vector<CInstCustom*> inner;
    for (CInstCustom* m : {edited, copy}) {
        m->SetSyncId(7);
        inner.push_back(AddModule(2, 2, m));
        inner.push_back(AddModule(12, 2, m));
    }
    inner[1]->SetSyncId(3);
    ASSERT_TRUE(Model().EnterModule(CModuleRef(edited)));
    CInst* part = AddPart(60, 60);
    window.DoAction(std::make_unique<CActionChangeSync>(
        &Model(), std::vector<CModuleRef>{CModuleRef(inner[0]), CModuleRef(inner[1]), CModuleRef(part)}, 9));
    EXPECT_EQ(window.GetUndoStack().GetUndoCount(), 1u) << "no clone for the copy";
    EXPECT_EQ(inner[0]->GetSyncId(), 9);
    EXPECT_EQ(inner[1]->GetSyncId(), 9);
    EXPECT_EQ(inner[2]->GetSyncId(), 0) << "the copy's module keeps its id";
    ASSERT_TRUE(window.UndoStep());
    EXPECT_EQ(inner[0]->GetSyncId(), 0);
    EXPECT_EQ(inner[1]->GetSyncId(), 3);
}

TEST_F(ComponentActionsTest, TheAutomaticFrontPanelTogglesInTheSelectedModuleAndItsCopy)
{
    CInstCustom* module = AddModule(10, 10);
    CInstCustom* copy = AddModule(40, 10);
    for (CInstCustom* m : {module, copy})
        m->SetSyncId(6);
    const std::vector<BYTE> before = Record(module);
    ASSERT_FALSE(CModuleRef(module).IsAutoGuiOn());
    Model().SetSelected(CModuleRef(module), true);
    window.DoAction(std::make_unique<CActionToggleAutoMGUI>(&Model(), CModuleRef(module)));
    EXPECT_TRUE(CModuleRef(module).IsAutoGuiOn());
    EXPECT_TRUE(CModuleRef(copy).IsAutoGuiOn()) << "the selected module's copy";
    ASSERT_TRUE(window.UndoStep());
    EXPECT_FALSE(CModuleRef(module).IsAutoGuiOn());
    EXPECT_FALSE(CModuleRef(copy).IsAutoGuiOn());
    EXPECT_EQ(Record(module), before) << "the module's record as it was";
    ASSERT_TRUE(window.RedoStep());
    EXPECT_TRUE(CModuleRef(copy).IsAutoGuiOn());
}

TEST_F(ComponentActionsTest, TheAutomaticPropertiesPanelTogglesInTheSelectedModuleAndItsCopy)
{
    CInstCustom* module = AddModule(10, 10);
    CInstCustom* copy = AddModule(40, 10);
    for (CInstCustom* m : {module, copy})
        m->SetSyncId(6);
    ASSERT_TRUE(CModuleRef(module).CanUseAutoProperties());
    ASSERT_FALSE(CModuleRef(module).IsAutoPropertiesOn());
    const std::vector<BYTE> before = Record(module);
    Model().SetSelected(CModuleRef(module), true);
    window.DoAction(std::make_unique<CActionToggleAutoPGUI>(&Model(), CModuleRef(module)));
    EXPECT_TRUE(CModuleRef(module).IsAutoPropertiesOn());
    EXPECT_TRUE(CModuleRef(copy).IsAutoPropertiesOn()) << "the selected module's copy";
    EXPECT_FALSE(CModuleRef(module).IsAutoGuiOn()) << "the front panel is another switch";
    EXPECT_TRUE(CModuleRef(module).IsShowingProperties());
    const std::vector<BYTE> done = Record(module);
    ASSERT_TRUE(window.UndoStep());
    EXPECT_FALSE(CModuleRef(module).IsAutoPropertiesOn());
    EXPECT_FALSE(CModuleRef(module).IsShowingProperties()) << "the front panel shown again";
    EXPECT_EQ(Record(module), before);
    EXPECT_FALSE(CModuleRef(copy).IsAutoPropertiesOn());
    ASSERT_TRUE(window.RedoStep());
    EXPECT_TRUE(CModuleRef(module).IsAutoPropertiesOn());
    EXPECT_EQ(Record(module), done);
}

// The two panel switches in turn on one module: each undo gives back the
// record the module had before its step, each redo the one after it, even
// where a later switch changed what an earlier one had shown, and where
// showing the properties moved the module into the window.
TEST_F(ComponentActionsTest, PanelSwitchesInTurnUndoAndRedoStepByStep)
{
    // The last ones start with the properties panel pinned open, which
    // showing the panel unpins.
    const struct {
        const char* steps;
        bool pinned;
    } sequences[] = {{"MPM", false},  {"PMP", false},  {"MPP", false}, {"PMM", false}, {"MPMP", false},
                     {"PMPM", false}, {"MMPP", false}, {"PMP", true},  {"MPM", true}};
    int x = 10;
    bool shifted = false; // a properties panel beyond the window's edge moved its module in
    for (const auto& [sequence, pinned] : sequences) {
        SCOPED_TRACE(std::string(sequence) + (pinned ? ", pinned" : ""));
        CInstCustom* module = AddModule(x, 10);
        module->m_propertiesPinned = pinned;
        x += 40;
        ASSERT_EQ(CModuleRef(module).GetGridRect().Width, 8.0f) << "a plain module: 6 wide and its pins";
        std::vector<std::vector<BYTE>> records{Record(root)};
        for (const char* step = sequence; *step; ++step) {
            if (*step == 'M')
                window.DoAction(std::make_unique<CActionToggleAutoMGUI>(&Model(), CModuleRef(module)));
            else
                window.DoAction(std::make_unique<CActionToggleAutoPGUI>(&Model(), CModuleRef(module)));
            records.push_back(Record(root));
            shifted = shifted || module->GetPropertiesShiftX() > 0;
        }
        for (std::size_t s = records.size() - 1; s > 0; --s) {
            ASSERT_TRUE(window.UndoStep());
            EXPECT_EQ(Record(root), records[s - 1]) << "undoing step " << s;
        }
        EXPECT_EQ(CModuleRef(module).GetGridRect().Width, 8.0f);
        EXPECT_FALSE(CModuleRef(module).IsAutoGuiOn());
        EXPECT_FALSE(CModuleRef(module).IsAutoPropertiesOn());
        for (std::size_t s = 1; s < records.size(); ++s) {
            ASSERT_TRUE(window.RedoStep());
            EXPECT_EQ(Record(root), records[s]) << "redoing step " << s;
        }
    }
    EXPECT_TRUE(shifted) << "the later modules stand beyond the window's right edge";
}

// Components out of the schematic belong to the action that took them out:
// a deletion while done, a drop while not done.
TEST_F(ComponentActionsTest, DeleteAndDropActionsDestroyOnlyTheComponentsTheyHold)
{
    EnsureCountedType();
    const int before = CCounted::alive;
    const auto alive = [&] { return CCounted::alive - before; };
    const auto counted = [&](CInstCustom* into, int x, int y) {
        return into->GetContents().AddComponent(into->CreateComponent(kCountedType, &synth, x, y));
    };
    // Each row deletes a part linked to sink and a module holding another part.
    CInst* sink = counted(root, 50, 10);
    const struct {
        const char* what;
        bool undone;
        int left; // of the row's two parts
    } deletions[] = {{"destroyed done: both go, the one inside the module too", false, 0},
                     {"destroyed undone: nothing goes", true, 2}};
    for (const auto& row : deletions) {
        SCOPED_TRACE(row.what);
        const int start = alive();
        CInstCustom* module = AddModule(30, 10);
        counted(module, 2, 2);
        CInst* part = counted(root, 10, 10);
        root->CreateLink(part, sink, 0, 0);
        const int moduleIndex = module->GetIndex();
        auto stack = std::make_unique<CUndoStack>();
        stack->Push(std::make_unique<CActionDeleteSelected>(
            &Model(), std::vector<CModuleRef>{CModuleRef(module), CModuleRef(part)}));
        EXPECT_FALSE(root->GetContents().Contains(module));
        EXPECT_EQ(sink->GetInput(0)->GetLinkCount(), 0);
        if (row.undone) {
            stack->Undo();
            EXPECT_EQ(module->GetIndex(), moduleIndex) << "back at its old place";
            EXPECT_EQ(sink->GetInput(0)->GetLinkCount(), 1) << "with its link";
        }
        stack.reset();
        EXPECT_EQ(alive() - start, row.left);
    }

    // A drop takes the dropped components out at once and puts them in by Do.
    const struct {
        const char* what;
        bool pushed, undone;
    } drops[] = {{"never done", false, false}, {"done", true, false}, {"undone", true, true}};
    int expected = alive();
    for (const auto& row : drops) {
        SCOPED_TRACE(row.what);
        const std::vector<CModuleRef> dropped{CModuleRef(counted(root, 60, 30)), CModuleRef(counted(root, 70, 30))};
        expected += 2;
        auto action = std::make_unique<CActionDropItems>(&Model(), dropped, 8.0f, 0.0f);
        EXPECT_FALSE(root->GetContents().Contains(dropped[0].GetComponent()));
        auto stack = std::make_unique<CUndoStack>();
        if (row.pushed) {
            stack->Push(std::move(action));
            EXPECT_TRUE(root->GetContents().Contains(dropped[0].GetComponent()));
            if (row.undone)
                stack->Undo();
        }
        action.reset();
        stack.reset();
        if (!row.pushed || row.undone)
            expected -= 2; // the action held them
        EXPECT_EQ(alive(), expected);
    }
}

TEST_F(ComponentActionsTest, ARenamedTransmitterPairsByItsNewLabelAndUndoPairsItBack)
{
    // A transmitter serves the levels below it: its receivers sit in a
    // module beside it.
    CInstCustom* sub = AddModule(30, 4);
    CInstWirelessOut* transmitter = AddTransmitter(&synth, root, "a", ctFloat);
    CInstWirelessIn* receivers[2] = {AddReceiver(&synth, sub, "a", ctFloat), AddReceiver(&synth, sub, "a", ctFloat)};
    transmitter->FindReceivers();
    ASSERT_EQ(transmitter->CountReceivers(), 2);
    const CModuleRef out(transmitter);
    Model().SetWirelessLabel("unchanged");
    const std::vector<BYTE> before = Record(root);

    window.DoAction(std::make_unique<CActionRenameComponent>(&Model(), out, "b"));
    const std::vector<BYTE> after = Record(root);
    EXPECT_EQ(transmitter->CountReceivers(), 0) << "the receivers are still on channel a";
    EXPECT_FALSE(receivers[0]->HasTransmitter());
    EXPECT_EQ(Model().GetWirelessLabel(), CString("b")) << "new wireless components follow the label";

    ASSERT_TRUE(window.UndoStep());
    EXPECT_EQ(transmitter->CountReceivers(), 2);
    EXPECT_TRUE(receivers[1]->HasTransmitter());
    EXPECT_EQ(Model().GetWirelessLabel(), CString("unchanged"));
    EXPECT_EQ(Record(root), before);

    ASSERT_TRUE(window.RedoStep());
    EXPECT_EQ(transmitter->CountReceivers(), 0);
    EXPECT_EQ(Record(root), after);

    // Renamed onto the receivers' channel, it takes them; a component that
    // is not wireless leaves the model's label alone.
    window.DoAction(std::make_unique<CActionRenameComponent>(&Model(), out, "a"));
    EXPECT_EQ(transmitter->CountReceivers(), 2);
    window.DoAction(std::make_unique<CActionRenameComponent>(&Model(), CModuleRef(sub), "Gain"));
    EXPECT_EQ(Model().GetWirelessLabel(), CString("a"));
}

} // namespace
} // namespace qmtest
