// Creating components through the editing model (kept inside the schematic
// area, wireless defaults, library modules), which types a module may still
// receive, the command bar's commands and icons, the distinct components
// of a selection and the copies of an action for synchronised modules.

#include "EditorFixture.h"

#include "editor/actions/Action.h"
#include "editor/library/Module.h"
#include "editor/toolbox/ToolboxItem.h"
#include "editor/toolbox/ToolboxItemOwner.h"
#include "engine/SynthRunState.h"
#include "model/InstAllIn.h"
#include "model/InstModuleGui.h"
#include "model/ModuleGuiPorts.h"
#include "model/InstWirelessIn.h"
#include "model/InstWirelessOut.h"

#include <cfloat>

namespace qmtest {
namespace {

using SchematicCreationTest = EditorTest;
using C = CSchematicModifier;

// Whole grid units of a component's far edges.
std::pair<int, int> FarEdges(const CModuleRef& handle)
{
    const RectF r = handle.GetGridRect();
    return {static_cast<int>(r.X + r.Width), static_cast<int>(r.Y + r.Height)};
}

TEST_F(SchematicCreationTest, ComponentsAreCreatedInsideTheSchematicArea)
{
    root->SetZoom(8);
    const struct {
        PointF point;
        int x, y;
    } near[] = {
        {{-40, -40}, 1, 0}, // left of the area: one zoom in; above it: at its top
        {{3, 2}, 1, 0},
        {{84, 43.9f}, 11, 5}, // truncated to whole pixels, then the nearest grid point
    };
    for (const auto& row : near) {
        const CModuleRef made = Model().CreateComponentAt(row.point, CInstCustom::kTypeId);
        ASSERT_FALSE(made.IsEmpty());
        EXPECT_EQ(made.GetComponent()->GetX(), row.x) << row.point.X;
        EXPECT_EQ(made.GetComponent()->GetY(), row.y) << row.point.Y;
        EXPECT_EQ(made.GetParent().GetComponent(), root);
    }
    // Beyond the far edges: placed at the last grid position (1020), then
    // moved back until it ends at the area's edge; a module 6 wide ends
    // beyond it, one 3 high does not.
    const CModuleRef far = Model().CreateComponentAt(PointF(1e6f, 1e6f), CInstCustom::kTypeId);
    ASSERT_FALSE(far.IsEmpty());
    ASSERT_EQ(far.GetGridRect().Height, 3.0f);
    EXPECT_EQ(FarEdges(far), std::make_pair(C::kGridLimit, 1023));

    // Into another module than the shown one, at that module's zoom.
    CInstCustom* other = AddModule(40, 40);
    other->SetZoom(4);
    const CModuleRef inside = Model().CreateComponentAt(PointF(2, 8), CInstCustom::kTypeId, other);
    ASSERT_FALSE(inside.IsEmpty());
    EXPECT_EQ(inside.GetParent().GetComponent(), other);
    EXPECT_EQ(inside.GetComponent()->GetX(), 1);
    EXPECT_EQ(inside.GetComponent()->GetY(), 2);

    EXPECT_TRUE(Model().CreateComponentAt(PointF(80, 80), 1250).IsEmpty()) << "a type without a creator";
    CSchematicModifier alone;
    EXPECT_TRUE(alone.CreateComponentAt(PointF(80, 80), CInstCustom::kTypeId).IsEmpty()) << "no module";
}

TEST_F(SchematicCreationTest, NewWirelessComponentsTakeTheWirelessDefaults)
{
    EXPECT_EQ(Model().GetWirelessLabel(), CString(""));
    EXPECT_EQ(Model().GetWirelessType(), ctTemplate);
    Model().SetWirelessLabel("bus");
    const CModuleRef out = Model().CreateComponentAt(PointF(80, 80), CInstWirelessOut::kTypeId);
    ASSERT_FALSE(out.IsEmpty());
    EXPECT_EQ(out.GetLabel(), CString("bus"));
    EXPECT_EQ(out.GetComponent()->GetInput(0)->GetType(), ctTemplate);

    Model().SetWirelessType(ctFloat);
    const CModuleRef in = Model().CreateComponentAt(PointF(160, 80), CInstWirelessIn::kTypeId);
    ASSERT_FALSE(in.IsEmpty());
    EXPECT_EQ(in.GetLabel(), CString("bus"));
    EXPECT_EQ(in.GetComponent()->GetOutput(0)->GetType(), ctFloat);

    const CModuleRef module = Model().CreateComponentAt(PointF(240, 80), CInstCustom::kTypeId);
    EXPECT_EQ(module.GetLabel(), CString("")) << "only wireless components";
}

TEST_F(SchematicCreationTest, ALibraryModuleIsPlacedAtTheNearestGridPoint)
{
    CInstCustom* source = AddModule(50, 50);
    source->GetContents().AddComponent(source->CreateComponent(CInstAllIn::kTypeId, &synth, 2, 2));
    CModule entry("Osc", source);
    root->SetZoom(10);
    const struct {
        PointF point;
        int x, y;
    } rows[] = {
        {{95, 40}, 10, 4}, {{3, -7}, 2, 0}, // at least two zooms in, at least at the top
    };
    for (const auto& row : rows) {
        const CModuleRef made = Model().CreateModuleFromFile(row.point, &entry);
        ASSERT_TRUE(made.IsModule());
        EXPECT_EQ(made.GetComponent()->GetX(), row.x);
        EXPECT_EQ(made.GetComponent()->GetY(), row.y);
        EXPECT_EQ(made.GetComponent()->GetInputCount(), 1);
    }
    EXPECT_TRUE(Model().CreateModuleFromFile(PointF(95, 40), nullptr).IsEmpty());
}

class NoToolbox : public IToolboxItemOwner {
public:
    bool CanInsert(const CGOToolboxItem& /*item*/) override { return true; }
    const CGOToolboxItem* GetCurrentItem() const override { return nullptr; }
    int GetCurrentInsertCount() const override { return 1; }
};

std::unique_ptr<CGOToolboxItem> ComponentItem(IToolboxItemOwner* toolbox, int typeId)
{
    return std::make_unique<CGOToolboxItem>(
        toolbox, std::make_unique<CInst>(static_cast<short>(typeId), nullptr, nullptr, 0, 0));
}

TEST_F(SchematicCreationTest, ToolboxItemsMakeComponentsOrLibraryModules)
{
    NoToolbox toolbox;
    CInstCustom* source = AddModule(50, 50);
    source->GetContents().AddComponent(source->CreateComponent(CInstAllIn::kTypeId, &synth, 2, 2));
    CGOToolboxItem moduleItem(&toolbox, std::make_unique<CModule>("Osc", source));
    const auto portItem = ComponentItem(&toolbox, CInstAllIn::kTypeId);
    const auto moduleTypeItem = ComponentItem(&toolbox, CInstCustom::kTypeId);

    // A library module's item goes through the module file (two zooms in at
    // least), a component's through its type (one zoom in).
    const CModuleRef fromFile = Model().CreateFromToolboxItem(PointF(3, 40), &moduleItem);
    ASSERT_TRUE(fromFile.IsModule());
    EXPECT_EQ(fromFile.GetComponent()->GetX(), 2);
    EXPECT_EQ(fromFile.GetComponent()->GetInputCount(), 1) << "the library module's inside";
    const CModuleRef fromType = Model().CreateFromToolboxItem(PointF(3, 40), moduleTypeItem.get());
    ASSERT_TRUE(fromType.IsModule());
    EXPECT_EQ(fromType.GetComponent()->GetX(), 1);
    EXPECT_EQ(fromType.GetComponent()->GetInputCount(), 0);
    EXPECT_TRUE(Model().CreateFromToolboxItem(PointF(3, 40), nullptr).IsEmpty());
    EXPECT_TRUE(Model().CreateFromToolboxItem(PointF(3, 40), portItem.get()).IsEmpty()) << "no ports in the root";

    // Library modules may be inserted any number of times; components as
    // their type allows.
    EXPECT_EQ(Model().CanCreateToolboxItem(moduleItem), -1);
    EXPECT_EQ(Model().CanCreateToolboxItem(*moduleTypeItem), -1);
    EXPECT_EQ(Model().CanCreateToolboxItem(*portItem), 0);
    EXPECT_EQ(Model().CanCreateToolboxItem(*ComponentItem(&toolbox, 6)), 1) << "one VST MIDI input per engine";
    ASSERT_TRUE(Model().EnterModule(CModuleRef(source)));
    EXPECT_EQ(Model().CanCreateToolboxItem(*portItem), -1);
}

TEST_F(SchematicCreationTest, InsertedItemsFormRowsInTheVisibleArea)
{
    // The window is 800 x 400 pixels at zoom 8, 100 x 50 grid units; a
    // new module is 6 wide and goes 4 grid units after the one before.
    NoToolbox toolbox;
    const auto item = ComponentItem(&toolbox, CInstCustom::kTypeId);
    const CRect client(0, 0, kWidth, kHeight);
    root->SetZoom(8);
    const auto insert = [&] {
        const CModuleRef made = Model().InsertFromToolbox(client, item.get());
        EXPECT_FALSE(made.IsEmpty());
        if (made.IsEmpty())
            return std::make_pair(-1, -1);
        return std::make_pair(static_cast<int>(made.GetComponent()->GetX()),
                              static_cast<int>(made.GetComponent()->GetY()));
    };
    // Ten fit in a row (the tenth at x 96, 768 pixels); the eleventh starts
    // a row 10 grid units lower; five rows fill the height (the sixth would
    // start at 448 pixels), so the next goes back to the top.
    for (int row = 0; row < 5; ++row)
        for (int k = 0; k < 10; ++k)
            ASSERT_EQ(insert(), std::make_pair(6 + 10 * k, 6 + 10 * row)) << "row " << row << ", item " << k;
    EXPECT_EQ(insert(), std::make_pair(6, 6));
    EXPECT_EQ(Model().GetInsertPoint().X, 16.0f);

    // Scrolled away from the insert point: to the visible area's left edge
    // a row lower, or to its top when only the row lies outside.
    Model().SetViewOffset(PointF(400, 0));
    EXPECT_EQ(insert(), std::make_pair(56, 16));
    Model().SetViewOffset(PointF(400, 800));
    EXPECT_EQ(insert(), std::make_pair(66, 106)) << "within the row, above the area";
    EXPECT_TRUE(Model().InsertFromToolbox(client, nullptr).IsEmpty());
    EXPECT_TRUE(Model().GetInsertPoint().Equals(PointF(76, 106))) << "nothing made, the insert point stays";
}

TEST_F(SchematicCreationTest, WhatTheShownModuleMayStillReceive)
{
    CInstCustom* sub = AddModule(10, 10);
    const auto create = [&](CInstCustom* into, int type) {
        return into->GetContents().AddComponent(into->CreateComponent(static_cast<short>(type), &synth, 30, 30));
    };
    // In the root.
    const struct {
        int type, more;
    } atRoot[] = {{138, 0}, {139, 0}, {2, 0},    {136, 0},  {419, 0},  {170, 0}, {190, 0},
                  {453, 0}, {607, 0}, {1191, 0}, {1192, 0}, {6, 1},    {158, 1}, {160, 1},
                  {169, 1}, {552, 1}, {1072, 1}, {401, -1}, {402, -1}, {1, -1}};
    for (const auto& row : atRoot)
        EXPECT_EQ(Model().CanCreateType(row.type), row.more) << "root, type " << row.type;

    ASSERT_TRUE(Model().EnterModule(CModuleRef(sub)));
    for (int type : {138, 139, 3, 135, 419})
        EXPECT_EQ(Model().CanCreateType(type), -1) << "sub-module, type " << type;
    for (int type : {170, 453, 607, 1191, 1192}) {
        EXPECT_EQ(Model().CanCreateType(type), 1) << "none yet, type " << type;
        ASSERT_NE(create(sub, type), nullptr) << type;
        EXPECT_EQ(Model().CanCreateType(type), 0) << "one there, type " << type;
        EXPECT_FALSE(Model().IsTypeAllowed(type));
    }
    // Only the module's own components count for these.
    CInstCustom* outer = AddModule(60, 60);
    ASSERT_NE(create(AddModule(60, 60, outer), 453), nullptr);
    ASSERT_TRUE(Model().EnterModule(CModuleRef(outer)));
    EXPECT_EQ(Model().CanCreateType(453), 1);
    // A module with a panel whose hidden front-panel set is on as well
    // takes another panel. (A panel coming in switches the set off; the
    // test switches it on again beside it.)
    CInstCustom* hidden = AddModule(80, 80);
    hidden->ActivateGuiPorts();
    ASSERT_NE(create(hidden, 1191), nullptr);
    hidden->GetGuiPorts()->SetActive(true);
    ASSERT_TRUE(Model().EnterModule(CModuleRef(hidden)));
    EXPECT_EQ(Model().CanCreateType(1191), 1);

    // The engine keeps one VST MIDI input.
    EXPECT_EQ(Model().CanCreateType(6), 1);
    CInst* midiIn = create(root, 6);
    ASSERT_NE(midiIn, nullptr);
    synth.SetVstMidiInput(midiIn); // as the plug-in binds it
    EXPECT_EQ(Model().CanCreateType(6), 0);
    EXPECT_TRUE(Model().IsTypeAllowed(1));
    EXPECT_TRUE(Model().IsTypeAllowed(138));

    CSchematicModifier alone;
    EXPECT_EQ(alone.CanCreateType(1), 0) << "no engine";
}

TEST_F(SchematicCreationTest, TheCommandBarOfAModuleWithItsPanels)
{
    EXPECT_EQ(Model().GetCommands(), std::vector<int>{C::Delete});
    EXPECT_EQ(Model().HitTestCommandBar(PointF(0, 0)), -1) << "no selection, no bar";

    // A module with a front panel, its hidden front-panel set on as well
    // (which lets it toggle the panel; a panel coming in switches the set
    // off, the test switches it on again), and no properties panel of its own.
    CInstCustom* module = AddModule(10, 10);
    module->ActivateGuiPorts();
    module->GetContents().AddComponent(module->CreateComponent(CInstModuleGui::kFrontPanelTypeId, &synth, 4, 4));
    module->GetGuiPorts()->SetActive(true);
    ASSERT_TRUE(module->WantsGuiPorts());
    ASSERT_TRUE(module->WantsPropertiesPorts());
    ASSERT_NE(module->GetCurrentGui(), nullptr);
    ASSERT_FALSE(module->IsStreamOnlyModule());
    Model().SetSelected(CModuleRef(module), true);
    EXPECT_EQ(Model().GetCommands(), (std::vector<int>{0, 1, 2, 3, 5, 6, 8, 9, 10, 11, 13, 14}));

    // A plain module can have both hidden panels; two components are linked.
    Model().ClearSelection();
    CModuleRef plain(AddModule(40, 10));
    Model().SetSelected(plain, true);
    EXPECT_EQ(Model().GetCommands(), (std::vector<int>{0, 1, 2, 3, 5, 6, 8, 13}));
    Model().SetSelected(CModuleRef(AddPart(60, 10)), true);
    EXPECT_EQ(Model().GetCommands(), (std::vector<int>{0, 3, 4, 5}));
    Model().ClearSelection();
    Model().SetSelected(CModuleRef(AddPart(80, 10)), true);
    EXPECT_EQ(Model().GetCommands(), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(Model().GetCommandAt(2), 3);
    EXPECT_EQ(Model().GetCommandAt(3), -1);
    EXPECT_EQ(Model().GetCommandAt(-1), -1);
}

TEST_F(SchematicCreationTest, CommandNamesAndTextIds)
{
    const struct {
        int kind;
        const char* name;
        int textId;
    } rows[] = {{0, "Delete", 17053},
                {3, "Make Module", 17056},
                {7, "Property", 17044},
                {12, "Create VST/VSTi", 17035},
                {14, "Focus Mode", 17074},
                {15, "", 0},
                {-1, "", 0}};
    for (const auto& row : rows) {
        EXPECT_EQ(C::GetCommandName(row.kind), CString(row.name)) << row.kind;
        EXPECT_EQ(C::GetCommandTextId(row.kind), row.textId) << row.kind;
    }
}

TEST_F(SchematicCreationTest, TheCommandIconsLieInARowUnderTheSelection)
{
    root->SetZoom(10);
    Model().SetSelected(CModuleRef(AddModule(10, 10)), true); // commands 0, 1, 2, 3, 5, 6, 8, 13
    ASSERT_EQ(Model().GetCommands().size(), 8u);
    const RectF b = Model().GetSelectionBounds(true, false);
    ASSERT_GT(b.Width, 0.0f);
    const float top = b.Y + b.Height + 1;
    const RectF second = Model().GetCommandRect(1);
    EXPECT_EQ(second.X, b.X + 5 + 20);
    EXPECT_EQ(second.Y, top);
    EXPECT_EQ(second.Width, 20.0f);
    EXPECT_EQ(second.Height, 20.0f);
    const struct {
        PointF point;
        int icon;
    } hits[] = {
        {{b.X + 5, top}, 0},          // left and top edges belong to the icon
        {{b.X + 4.9f, top + 5}, -1},  // left of the bar
        {{b.X + 25, top + 19.9f}, 1}, //
        {{b.X + 165 - 0.1f, top + 10}, 7},
        {{b.X + 165, top + 10}, -1},  // past the eighth and last icon
        {{b.X + 10, top + 20}, -1},   // below the row
        {{b.X + 10, top - 0.5f}, -1}, // above it
    };
    for (const auto& row : hits)
        EXPECT_EQ(Model().HitTestCommandBar(row.point), row.icon) << row.point.X << ", " << row.point.Y;
}

// Two parts of one type, a module, a module of the same structure and one of
// another: one part and two modules remain, in order.
TEST_F(SchematicCreationTest, TheToolboxGetsOneComponentOfEachKind)
{
    CInst* first = AddPart(2, 2);
    CInst* second = AddPart(2, 8);
    CInstCustom* a = AddModule(20, 2);
    CInstCustom* same = AddModule(20, 2);
    CInstCustom* different = AddModule(40, 2);
    different->GetContents().AddComponent(different->CreateComponent(CInstAllIn::kTypeId, &synth, 2, 2));
    ASSERT_TRUE(CModuleRef(a).CanSyncWith(CModuleRef(same)));
    synth.GetRunState().m_selectionComponents = {second};
    const std::vector<CModuleRef> kept =
        Model().CollectDistinctComponents({CModuleRef(first), CModuleRef(second), CModuleRef(a), CModuleRef(first),
                                           CModuleRef(same), CModuleRef(different)});
    EXPECT_EQ(kept, (std::vector<CModuleRef>{CModuleRef(first), CModuleRef(a), CModuleRef(different)}));
    EXPECT_EQ(synth.GetRunState().m_selectionComponents, (InstList{first, a, different}));

    // One module stands for its inside, a "(T)" module inside it for its own.
    CInstCustom* holder = AddModule(60, 2);
    CInstCustom* tools = AddModule(2, 2, holder);
    tools->SetLabel("(T) tools");
    CInst* port = tools->GetContents().AddComponent(tools->CreateComponent(CInstAllIn::kTypeId, &synth, 2, 2));
    CInst* part = holder->GetContents().AddComponent(std::make_unique<CEditorTestPart>(holder, 8, 8));
    EXPECT_EQ(Model().CollectDistinctComponents({CModuleRef(holder)}),
              (std::vector<CModuleRef>{CModuleRef(port), CModuleRef(part)}));
}

// An action that records the copies it was cloned for.
class CRecordingAction : public CAction {
public:
    CRecordingAction(std::vector<CInst*>& copies, CInst* skipped)
        : CAction(nullptr), m_copies(copies), m_skipped(skipped)
    {}
    void Do() override {}
    void Undo() override {}
    std::unique_ptr<CAction> CloneFor(const CModuleRef&, const CModuleRef& copy) const override
    {
        if (copy.GetComponent() == m_skipped)
            return nullptr;
        m_copies.push_back(copy.GetComponent());
        return std::make_unique<CRecordingAction>(m_copies, m_skipped);
    }

private:
    std::vector<CInst*>& m_copies;
    CInst* m_skipped;
};

// root: [A 5: [I 5], B 5: [J 5], C 7, E 5 (drifted apart), F 5 (no clone), G: [H 5: [K 5]]]
TEST_F(SchematicCreationTest, AnActionIsCopiedForEverySynchronisedCopy)
{
    const auto synced = [&](CInstCustom* into, short id, bool withChild) {
        CInstCustom* m = AddModule(10, 10, into);
        m->SetSyncId(id);
        if (withChild)
            AddModule(10, 10, m)->SetSyncId(id);
        return m;
    };
    CInstCustom* a = synced(root, 5, true);
    CInstCustom* b = synced(root, 5, true);
    synced(root, 7, true);
    CInstCustom* e = synced(root, 5, true);
    e->GetContents().AddComponent(e->CreateComponent(CInstAllIn::kTypeId, &synth, 2, 2));
    CInstCustom* f = synced(root, 5, true);
    CInstCustom* h = synced(AddModule(10, 10), 5, true);
    ASSERT_TRUE(CModuleRef(a).CanSyncWith(CModuleRef(b)));

    std::vector<CInst*> copies;
    const CRecordingAction action(copies, f);
    const std::vector<std::unique_ptr<CAction>> clones = Model().BuildSyncedClones(action, CModuleRef(a));
    EXPECT_EQ(copies, (std::vector<CInst*>{b, h})) << "depth first; E drifted apart, F gave no clone";
    ASSERT_EQ(clones.size(), 2u);
    for (const auto& clone : clones)
        EXPECT_TRUE(clone->GetFlag()) << "flagged as a copy";
    EXPECT_TRUE(Model().BuildSyncedClones(action, CModuleRef(AddModule(1, 1))).empty()) << "sync id 0";
}

} // namespace
} // namespace qmtest
