// The front-panel actions over a module M whose panel holds the panels of
// sub-modules: each is run through the window (with its clones for a
// synchronised copy of M where it has one) or pushed on an undo stack of
// its own, then undone and redone.

#include "GuiPanelFixture.h"

#include "../model/WirelessFixture.h"
#include "editor/actions/ActionDeleteSelected.h"
#include "editor/actions/GuiPanelActions.h"
#include "model/GuiItemTransform.h"

namespace qmtest {
namespace {

// A view transform that moves its child views by (1, 2) grid units. It is a
// component, so that a synchronised copy has its counterpart.
class CShiftTransform : public CInst, public IGuiItemTransform {
public:
    CShiftTransform(CInstCustom* parent, int x, int y) : CInst(958, nullptr, parent, x, y) {}
    // The two mappings undo each other and keep the size: (4, 4) goes to (5, 6) in the parent and
    // back to (4, 4) in the child.
    RectF ToParent(const RectF& r) override { return RectF(r.X + 1, r.Y + 2, r.Width, r.Height); }
    RectF ToChild(const RectF& r) override { return RectF(r.X - 1, r.Y - 2, r.Width, r.Height); }
};

// Compares with the float tolerance of a few units in the last place, since areas come from
// divisions by the zoom.
void ExpectArea(const RectF& actual, const RectF& expected, const char* what)
{
    EXPECT_FLOAT_EQ(actual.X, expected.X) << what;
    EXPECT_FLOAT_EQ(actual.Y, expected.Y) << what;
    EXPECT_FLOAT_EQ(actual.Width, expected.Width) << what;
    EXPECT_FLOAT_EQ(actual.Height, expected.Height) << what;
}

// Adds a second panel module to the fixture's M for the tests of cloned actions. The copy and its
// panel stay null until AddSynchronisedCopy runs, so the tests that use them call it first.
class GuiPanelActionsTest : public GuiPanelTest {
protected:
    // M gets a synchronised copy built the same way, with one item each
    // and two shift transforms in each module's contents.
    void AddSynchronisedCopy()
    {
        // Has to come before the loop, which reads both copy and copyPanel when it builds its
        // pairs.
        copy = AddPanelModule(60, 10, copyPanel);
        for (auto [module, gui] : {std::pair{viewed, panel}, std::pair{copy, copyPanel}}) {
            // Both modules get the same parts in the same order and at the same places, so that
            // each part has its counterpart in the other module.
            AddItemTo(module, gui, "A", RectF(4, 4, 4, 3));
            for (int i = 0; i < 2; ++i)
                module->GetContents().AddComponent(std::make_unique<CShiftTransform>(module, 40, 4 + 4 * i));
            module->SetSyncId(5);
        }
        // A failure here ends only this helper, not the test that called it.
        ASSERT_TRUE(CModuleRef(viewed).CanSyncWith(CModuleRef(copy)));
        window.GetGuiEditState().SetViewedModule(CModuleRef(viewed));
    }
    // Finds the front panel of the first sub-module whose parent is the given module, or null when
    // it has none. With one item in each module the answer is unambiguous.
    CInstModuleGui* ItemOf(CInstCustom* module) const
    {
        for (CInstCustom* sub : subs)
            if (sub->GetParent() == module)
                return sub->FindFrontPanelGui();
        return nullptr;
    }
    // Collects the shift transforms in component order. The module keeps ownership, so the
    // pointers are good only while its components live. Both transforms shift alike, so their
    // order does not change the result.
    std::vector<IGuiItemTransform*> TransformsOf(CInstCustom* module) const
    {
        std::vector<IGuiItemTransform*> transforms;
        CModuleContents& contents = module->GetContents();
        for (int i = 0; i < contents.GetComponentCount(); ++i)
            if (auto* t = dynamic_cast<CShiftTransform*>(contents.GetComponent(i)))
                transforms.push_back(t);
        return transforms;
    }

    CInstCustom* copy = nullptr;
    CInstModuleGui* copyPanel = nullptr;
};

TEST_F(GuiPanelActionsTest, MovingTheSelectionDividesTheOffsetByTheZoom)
{
    CInstModuleGui* a = AddItem("A", RectF(1, 1, 4, 3));
    CInstModuleGui* b = AddItem("B", RectF(6, 2, 3, 3));
    // The offset is in schematic pixels and areas are in grid units: at zoom 2, (16, 8) becomes
    // (8, 4), which takes a from (1, 1) to (9, 5) and b from (6, 2) to (14, 6).
    root->SetZoom(2);
    const std::vector<CViewUpdate> items{CViewUpdate(a), CViewUpdate(b)};
    window.DoAction(std::make_unique<CActionOffsetGuiSelection>(&Model(), items, PointF(16, 8)));
    ExpectArea(a->GetViewArea(), RectF(9, 5, 4, 3), "a moved by (16, 8) / 2");
    ExpectArea(b->GetViewArea(), RectF(14, 6, 3, 3), "b");
    ASSERT_TRUE(window.UndoStep());
    ExpectArea(a->GetViewArea(), RectF(1, 1, 4, 3), "a back");
    ExpectArea(b->GetViewArea(), RectF(6, 2, 3, 3), "b back");
    ASSERT_TRUE(window.RedoStep());
    ExpectArea(a->GetViewArea(), RectF(9, 5, 4, 3), "a again");

    // Without a modifier nothing moves.
    CUndoStack stack;
    // Pushing runs the action. Had the missing modifier been ignored, a would now stand at (17,
    // 9).
    stack.Push(std::make_unique<CActionOffsetGuiSelection>(nullptr, items, PointF(16, 8)));
    ExpectArea(a->GetViewArea(), RectF(9, 5, 4, 3), "no modifier");
}

TEST_F(GuiPanelActionsTest, AnAreaChangeBehindTransformsEndsTheSameInTheCopy)
{
    AddSynchronisedCopy();
    CInstModuleGui* original = ItemOf(viewed);
    CInstModuleGui* counterpart = ItemOf(copy);
    const CViewUpdate item(original, TransformsOf(viewed));
    ExpectArea(item.GetRect(), RectF(6, 8, 4, 3), "the item's area is its port's moved twice by (1, 2)");

    // The new area is given in panel units, outside the transforms. Each one takes (1, 2) off on
    // the way in, so (12, 14) becomes (10, 10) for the port while the size passes unchanged.
    window.DoAction(std::make_unique<CActionChangeGuiItemArea>(&Model(), item, RectF(12, 14, 5, 6)));
    ASSERT_EQ(window.GetUndoStack().GetUndoCount(), 2u) << "the action and its clone";
    ExpectArea(original->GetViewArea(), RectF(10, 10, 5, 6), "the port's own area: the panel's less the transforms");
    ExpectArea(counterpart->GetViewArea(), RectF(10, 10, 5, 6), "the copy's port ends where the original's does");
    EXPECT_TRUE(CModuleRef(viewed).CanSyncWith(CModuleRef(copy)));

    // One step takes back both entries, the action and its clone.
    ASSERT_TRUE(window.UndoStep());
    ExpectArea(original->GetViewArea(), RectF(4, 4, 4, 3), "undone");
    ExpectArea(counterpart->GetViewArea(), RectF(4, 4, 4, 3), "undone in the copy");
}

TEST_F(GuiPanelActionsTest, MovingTheSelectionInACopyMovesItsPortsAlike)
{
    AddSynchronisedCopy();
    // The offset becomes (2, -1) at zoom 4, and the port goes from (4, 4) to (6, 3). The
    // transforms only shift, so they leave the offset itself as it is.
    root->SetZoom(4);
    const std::vector<CViewUpdate> items{CViewUpdate(ItemOf(viewed), TransformsOf(viewed))};
    window.DoAction(std::make_unique<CActionOffsetGuiSelection>(&Model(), items, PointF(8, -4)));
    ExpectArea(ItemOf(viewed)->GetViewArea(), RectF(6, 3, 4, 3), "(8, -4) / 4");
    ExpectArea(ItemOf(copy)->GetViewArea(), RectF(6, 3, 4, 3), "the copy");
}

TEST_F(GuiPanelActionsTest, ReorderingAViewMovesItsReceiverAndRedraws)
{
    CInstWirelessOut* out = AddTransmitter(&synth, root, "", ctView);
    CInstCustom* holder = AddModule(50, 50);
    std::vector<CInstWirelessIn*> ins;
    for (int i = 0; i < 5; ++i)
        ins.push_back(AddReceiver(&synth, holder, "", ctView));
    // The search fills the transmitter's list, so it has to follow the creation of the receivers;
    // the position of a view is its place in that list.
    out->FindReceivers();
    const CGuiViewRef view(ins[3], out);
    ASSERT_EQ(view.GetPosition(), 3);

    CUndoStack stack;
    const int before = window.GetRenderCount();
    // Moving from 3 to 4 swaps the last two receivers and leaves the first three alone.
    stack.Push(std::make_unique<CActionReorderGuiItem>(&Model(), view, 4));
    EXPECT_EQ(view.GetPosition(), 4);
    EXPECT_EQ(ReceiversOf(out), (InstList{ins[0], ins[1], ins[2], ins[4], ins[3]}));
    EXPECT_GT(window.GetRenderCount(), before) << "the move redraws";
    // Counted again after the move, so that the undo has to cause a redraw of its own.
    const int afterDo = window.GetRenderCount();
    stack.Undo();
    EXPECT_EQ(view.GetPosition(), 3);
    EXPECT_EQ(ReceiversOf(out), (InstList{ins[0], ins[1], ins[2], ins[3], ins[4]}));
    EXPECT_GT(window.GetRenderCount(), afterDo) << "the undo redraws";

    // A transmitter with one receiver keeps it where it is; an empty view does nothing.
    CInstWirelessOut* single = AddTransmitter(&synth, root, "one", ctView);
    CInstWirelessIn* only = AddReceiver(&synth, holder, "one", ctView);
    single->FindReceivers();
    // Position 1 does not exist in a list of one, so the receiver stays at 0.
    stack.Push(std::make_unique<CActionReorderGuiItem>(&Model(), CGuiViewRef(only, single), 1));
    EXPECT_EQ(CGuiViewRef(only, single).GetPosition(), 0);
    stack.Push(std::make_unique<CActionReorderGuiItem>(&Model(), CGuiViewRef(), 1));
    // Undoes only the action on the empty view, which has to cope with having no receiver or
    // transmitter in both directions.
    stack.Undo();
}

// A view receiver deleted with its module leaves the list but keeps its
// order index: the views left reorder by their places in the list around
// it, a search for receivers meanwhile (as a grouping makes) numbers them
// past it, and undoing the deletion puts it back between the same two.
TEST_F(GuiPanelActionsTest, AViewReceiverDeletedWithItsModuleKeepsItsPlaceForAnUndo)
{
    CInstWirelessOut* out = AddTransmitter(&synth, root, "", ctView);
    std::vector<CInstCustom*> holders;
    std::vector<CInstWirelessIn*> ins;
    for (int i = 0; i < 4; ++i) {
        // Each receiver gets a module of its own, so deleting one module takes exactly one
        // receiver out of the list.
        holders.push_back(AddModule(50, 50 + 10 * i));
        ins.push_back(AddReceiver(&synth, holders.back(), "", ctView));
    }
    out->FindReceivers();
    // Lists the order indices by creation, not by place in the transmitter's list, so the deleted
    // receiver is still shown. It can be read because the removed module stays alive for the undo.
    const auto indices = [&] {
        std::vector<int> order;
        for (CInstWirelessIn* in : ins)
            order.push_back(in->GetOrderIndex());
        return order;
    };
    window.DoAction(std::make_unique<CActionDeleteSelected>(&Model(), std::vector<CModuleRef>{CModuleRef(holders[1])}));
    EXPECT_EQ(ReceiversOf(out), (InstList{ins[0], ins[2], ins[3]}));

    const CGuiViewRef last(ins[3], out);
    // Positions count the receivers still listed: the fourth one has order index 3 but position 2.
    EXPECT_EQ(last.GetPosition(), 2);
    EXPECT_FALSE(last.IsNotLast());
    EXPECT_TRUE(last.IsNotFirst());
    // The three listed receivers share out the indices 0, 2 and 3 in their new order: the fourth
    // takes 0, the first 2 and the third 3.
    window.DoAction(std::make_unique<CActionReorderGuiItem>(&Model(), last, 0));
    EXPECT_EQ(ReceiversOf(out), (InstList{ins[3], ins[0], ins[2]}));
    EXPECT_EQ(indices(), (std::vector<int>{2, 1, 3, 0})) << "index 1 stays the deleted one's";
    out->FindReceivers();
    EXPECT_EQ(ReceiversOf(out), (InstList{ins[3], ins[0], ins[2]}));
    EXPECT_EQ(indices(), (std::vector<int>{2, 1, 3, 0}));

    // The first step takes back the reordering, while the deleted receiver is still away; the
    // second brings back its module.
    ASSERT_TRUE(window.UndoStep());
    EXPECT_EQ(ReceiversOf(out), (InstList{ins[0], ins[2], ins[3]}));
    ASSERT_TRUE(window.UndoStep());
    EXPECT_EQ(ReceiversOf(out), (InstList{ins[0], ins[1], ins[2], ins[3]}));
    EXPECT_EQ(indices(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(TransmittersOf(ins[1]), (InstList{out}));
}

// The same for a module whose automatic front panel takes the view of the
// module around it through the receiver of its hidden port set.
TEST_F(GuiPanelActionsTest, AModuleWithAnAutomaticPanelDeletedLeavesTheViewsAndComesBackToItsPlace)
{
    CInstCustom* top = AddModule(50, 50);
    top->ActivateGuiPorts();
    // Hides the fixture's own list of the same name for the rest of this test.
    std::vector<CInstCustom*> subs;
    InstList receivers;
    for (int i = 0; i < 3; ++i) {
        subs.push_back(AddModule(2, 2 + 6 * i, top));
        subs.back()->ActivateGuiPorts();
        receivers.push_back(subs.back()->GetGuiPortsWirelessIn());
    }
    CInstWirelessOut* view = top->GetGuiPortsWirelessOut();
    view->FindReceivers();
    ASSERT_EQ(ReceiversOf(view), receivers);
    // The module to delete lies inside top, so the editor enters top before the deletion.
    ASSERT_TRUE(Model().EnterModule(CModuleRef(top)));

    window.DoAction(std::make_unique<CActionDeleteSelected>(&Model(), std::vector<CModuleRef>{CModuleRef(subs[1])}));
    EXPECT_EQ(ReceiversOf(view), (InstList{receivers[0], receivers[2]}));
    // A search that numbered the receivers afresh from 0 would give the third one index 1, and the
    // deleted one would then collide with it on its return.
    view->FindReceivers();
    EXPECT_EQ(subs[2]->GetGuiPortsWirelessIn()->GetOrderIndex(), 2) << "past the deleted one's index";
    ASSERT_TRUE(window.UndoStep());
    EXPECT_EQ(ReceiversOf(view), receivers);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(subs[static_cast<std::size_t>(i)]->GetGuiPortsWirelessIn()->GetOrderIndex(), i);
}

TEST_F(GuiPanelActionsTest, ResizingThePanelAreaDividesByTheZoom)
{
    const struct {
        float zoom;
        RectF area;     // schematic pixels
        RectF expected; // grid units
    } rows[] = {
        {1, RectF(2, 2, 12, 8), RectF(2, 2, 12, 8)},
        {4, RectF(8, 8, 48, 32), RectF(2, 2, 12, 8)},
    };
    // Taken once, before any change; each row ends with an undo, so all rows start from this area.
    const RectF start = viewed->GetGuiRect();
    for (const auto& row : rows) {
        root->SetZoom(row.zoom);
        // The action takes the old area in schematic pixels too, so the start is scaled by the
        // zoom of the row. At zoom 4 the new area (8, 8, 48, 32) comes out as (2, 2, 12, 8) grid
        // units.
        const RectF old(start.X * row.zoom, start.Y * row.zoom, start.Width * row.zoom, start.Height * row.zoom);
        CUndoStack stack;
        stack.Push(std::make_unique<CActionResizeGuiClientArea>(&Model(), CModuleRef(viewed), old, row.area));
        ExpectArea(viewed->GetGuiRect(), row.expected, "resized");
        stack.Undo();
        ExpectArea(viewed->GetGuiRect(), start, "undone");
    }
}

TEST_F(GuiPanelActionsTest, TogglingAnEdgeAndUndoingLeavesItsFlagAsItWas)
{
    CInstModuleGui* a = AddItem("A", RectF(1, 1, 4, 3));
    const CViewUpdate item(a);
    for (int bit : {1, 2, 4, 8}) {
        // Both starting states are tried, since an undo that just cleared the flag would pass when
        // it was clear before.
        for (bool was : {false, true}) {
            // Set directly, without an action, so that the stack holds nothing but the toggle.
            item.SetFlag(bit, was);
            CUndoStack stack;
            stack.Push(std::make_unique<CActionToggleGuiItemEdgeAlignement>(&Model(), item, bit, !was));
            EXPECT_EQ(item.TestFlag(bit), !was) << bit;
            stack.Undo();
            EXPECT_EQ(item.TestFlag(bit), was) << bit;
            stack.Redo();
            EXPECT_EQ(item.TestFlag(bit), !was) << bit;
        }
    }
}

} // namespace
} // namespace qmtest
