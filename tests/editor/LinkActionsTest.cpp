// The steps to undo that change one connector (moving, renaming and
// retyping it) or existing links (deleting one, moving its end, reordering
// an input's links, bending it), and the link-making step's pin numbering
// and the value it gives back to an edit box.

#include "EditorFixture.h"
#include "TypedPart.h"

#include "components/data/ports/InstAllEdit.h"
#include "editor/actions/ActionCreateNewLink.h"
#include "editor/actions/ConnectorActions.h"
#include "editor/actions/LinkActions.h"
#include "model/Link.h"
#include "model/LinkRef.h"

#include <functional>

namespace qmtest {
namespace {

// Fixture for the undo tests. Some tests push steps straight onto the local stack, while others go
// through window.DoAction and the window's own undo and redo; the two histories are separate, so a
// step must be undone where it was done.
class LinkActionsTest : public EditorTest {
protected:
    LinkActionsTest() { root->SetZoom(8); }

    // Parts may share a place, as the loops below create several at (0, 0); the tests reach them
    // by pointer or handle, not by position.
    CTypedPart* Part(int x, int y, const std::vector<int>& inputs, const std::vector<int>& outputs)
    {
        return AddTypedPart(root, x, y, inputs, outputs);
    }
    // The types in connector order, so that a moved connector shows up as a permutation of the
    // list.
    static std::vector<int> InputTypes(CInst* c)
    {
        std::vector<int> types;
        for (int k = 0; k < c->GetInputCount(); ++k)
            types.push_back(c->GetInput(k)->GetType());
        return types;
    }
    static bool IsOnePoint(const std::vector<PointF>& points, float x, float y)
    {
        return points.size() == 1 && points[0].Equals(PointF(x, y));
    }
    // Returns a copy, so a caller can keep it as a snapshot and compare it after later steps have
    // changed the module.
    std::vector<CLink*> ModuleLinks() const { return root->GetContents().GetLinks(); }

    // Push also carries the step out: the tests check its effect directly afterwards, with no
    // separate call.
    CUndoStack stack;
};

// Indexes are combined, inputs first: with three inputs and two outputs, 0 to 2 are inputs, and 3
// and 4 outputs. Moving index 2 up swaps String with Int and gives Float, String, Int; moving 3
// down swaps the two outputs and leaves the inputs alone. GetIndex must name the connector's
// current place, both after the step and after its undo.
TEST_F(LinkActionsTest, AMovedConnectorIsFollowedByTheRecordedIndex)
{
    const struct {
        int index;
        bool up;
        int movedTo;
        std::vector<int> inputs, outputs;
    } rows[] = {
        {2, true, 1, {ctFloat, ctString, ctInt}, {ctBoolean, ctPen}},
        {0, false, 1, {ctInt, ctFloat, ctString}, {ctBoolean, ctPen}},
        {3, false, 4, {ctFloat, ctInt, ctString}, {ctPen, ctBoolean}},
        {4, true, 3, {ctFloat, ctInt, ctString}, {ctPen, ctBoolean}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.index);
        // Each row gets a new part, so it starts from the same connector order.
        CTypedPart* c = Part(0, 0, {ctFloat, ctInt, ctString}, {ctBoolean, ctPen});
        auto owned = std::make_unique<CActionMoveConnector>(&Model(), CModuleRef(c), row.index, row.up);
        // The raw pointer is taken before ownership passes to the stack, and it is still used
        // after Undo, because an undone step stays on the stack for redo.
        CActionMoveConnector* move = owned.get();
        stack.Push(std::move(owned));
        EXPECT_EQ(move->GetIndex(), row.movedTo);
        EXPECT_EQ(InputTypes(c), row.inputs);
        // With only two outputs, the type of the first one settles the order of both.
        EXPECT_EQ(c->GetOutput(0)->GetType(), row.outputs[0]);
        stack.Undo();
        EXPECT_EQ(move->GetIndex(), row.index);
        EXPECT_EQ(InputTypes(c), (std::vector<int>{ctFloat, ctInt, ctString}));
        EXPECT_EQ(c->GetOutput(0)->GetType(), ctBoolean);
    }
}

// The part has one input and one output, so in combined numbering 0 is the input that gets renamed
// and 1 the output that gets retyped.
TEST_F(LinkActionsTest, RenamingAndRetypingAConnectorUndo)
{
    CTypedPart* c = Part(0, 0, {ctFloat}, {ctFloat});
    const CModuleRef h(c);
    h.SetConnectorLabel(0, "in");
    stack.Push(std::make_unique<CActionRenameConnector>(&Model(), h, 0, "gain"));
    EXPECT_EQ(h.GetConnectorName(0), "gain");
    stack.Undo();
    EXPECT_EQ(h.GetConnectorName(0), "in");

    // Starting from Float, the stream types need the sound rebuilt, while Int, and Float itself,
    // do not.
    const struct {
        int type;
        bool rebuild;
    } rows[] = {{ctStream, true}, {ctInt, false}, {ctBus, true}, {ctMonoDouble, true}, {ctFloat, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        auto owned = std::make_unique<CActionChangeConnectorType>(&Model(), h, 1, row.type);
        // Asked before Push, since moving the pointer into the stack leaves owned null.
        EXPECT_EQ(owned->NeedsSoundRebuild(), row.rebuild) << "from Float";
        stack.Push(std::move(owned));
        EXPECT_EQ(c->GetOutput(0)->GetType(), row.type);
        // Also puts Float back for the next row, whose rebuild answer depends on the type the
        // change starts from.
        stack.Undo();
        EXPECT_EQ(c->GetOutput(0)->GetType(), ctFloat);
    }
}

// The link of a gesture that joins several connectors names its source by
// the output's index: with three inputs, output 1 is pin 4.
TEST_F(LinkActionsTest, ARelativeSourceIndexCountsOutputsOnly)
{
    // Output 1 is the stream in the first row and the Float in the second. Reading output 0 by
    // mistake would turn both rebuild answers round.
    const struct {
        std::vector<int> outputs;
        bool rebuild;
    } rows[] = {{{ctFloat, ctStream}, true}, {{ctStream, ctFloat}, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rebuild);
        CTypedPart* a = Part(0, 0, {ctFloat, ctFloat, ctFloat}, row.outputs);
        CTypedPart* b = Part(10, 0, {ctFloat}, {});
        auto owned = std::make_unique<CActionCreateNewLink>(&Model(), CModuleRef(a), 1, true, CModuleRef(b), 0);
        CActionCreateNewLink* link = owned.get();
        EXPECT_EQ(owned->NeedsSoundRebuild(), row.rebuild);
        stack.Push(std::move(owned));
        ASSERT_NE(link->GetLink(), nullptr);
        // Pin numbers count the inputs first: 3 inputs + output index 1 = 4.
        EXPECT_EQ(link->GetLink()->GetOutputPinNumber(), 4);
        EXPECT_EQ(link->GetLink()->GetSource(), a->GetOutput(1));
    }
    // The same index without the flag is combined: 1 is an input, and nothing is linked.
    CTypedPart* a = Part(0, 20, {ctFloat, ctFloat, ctFloat}, {ctFloat, ctFloat});
    CTypedPart* b = Part(10, 20, {ctFloat}, {});
    auto owned = std::make_unique<CActionCreateNewLink>(&Model(), CModuleRef(a), 1, false, CModuleRef(b), 0);
    CActionCreateNewLink* link = owned.get();
    EXPECT_TRUE(owned->NeedsSoundRebuild()) << "no output at that index";
    stack.Push(std::move(owned));
    EXPECT_EQ(link->GetLink(), nullptr);
    EXPECT_EQ(b->GetInput(0)->GetLinkCount(), 0);
}

// The edit holds 1 before the link exists and takes 2.5 through it. Undo has to restore the text
// as well as remove the link, since removing the link alone would leave 2.5 in the box.
TEST_F(LinkActionsTest, UndoingALinkIntoAnEditBoxGivesItsValueBack)
{
    auto* source = static_cast<CInstAllEdit*>(
        root->GetContents().AddComponent(root->CreateComponent(CInstAllEdit::kFloatEdit, &synth, 0, 0)));
    auto* edit = static_cast<CInstAllEdit*>(
        root->GetContents().AddComponent(root->CreateComponent(CInstAllEdit::kFloatEdit, &synth, 30, 0)));
    ASSERT_TRUE(source && edit);
    source->SetText("2.5");
    source->ApplyText();
    edit->SetText("1");
    edit->ApplyText();
    // The flag matters here: an edit box has an input too, so a combined index 0 would name that
    // input instead of the output.
    window.DoAction(std::make_unique<CActionCreateNewLink>(&Model(), CModuleRef(source), 0, true, CModuleRef(edit), 0));
    ASSERT_EQ(edit->GetInput(0)->GetLinkCount(), 1);
    // Sends the source's value through the new link, so that the undo has a changed text to put
    // back.
    source->FireOutput();
    EXPECT_EQ(edit->GetText(), "2.5") << "the link fed the edit";
    ASSERT_TRUE(window.UndoStep());
    EXPECT_EQ(edit->GetInput(0)->GetLinkCount(), 0);
    EXPECT_EQ(edit->GetText(), "1");
    ASSERT_TRUE(window.RedoStep());
    EXPECT_EQ(edit->GetInput(0)->GetLinkCount(), 1);
}

// The links are compared by pointer, so undo must bring back the same link objects, at their old
// places both in the input's list and in the module's.
TEST_F(LinkActionsTest, DeletedLinksComeBackAtTheirPlaces)
{
    // Three links into one input: from a's output 0, b's, and a's output 1.
    CTypedPart* a = Part(0, 0, {}, {ctFloat, ctFloat});
    CTypedPart* b = Part(0, 10, {}, {ctFloat});
    CTypedPart* sink = Part(20, 0, {ctFloat}, {});
    CLink* first = root->CreateLink(a, sink, 0, 0);
    CLink* second = root->CreateLink(b, sink, 0, 0);
    CLink* third = root->CreateLink(a, sink, 1, 0);
    // These are the module's only links, and they were made in this order, so one list serves to
    // check both the input and the module.
    const std::vector<CLink*> all{first, second, third};
    // Output 1 of a must pick the third link although a also feeds the first from output 0. The
    // second link sits in the middle, so appending it on undo would give the wrong order. The top
    // link is the last in the input's list.
    const struct {
        const char* what;
        std::function<std::unique_ptr<CAction>()> make;
        CLink* taken;
    } rows[] = {
        {"by its source's pin",
         [&] { return std::make_unique<CActionDeleteLink>(&Model(), CModuleRef(a), 1, CModuleRef(sink), 0); }, third},
        {"by its source's pin",
         [&] { return std::make_unique<CActionDeleteLink>(&Model(), CModuleRef(b), 0, CModuleRef(sink), 0); }, second},
        {"the top one", [&] { return std::make_unique<CActionDeleteTopLink>(&Model(), CModuleRef(sink), 0); }, third},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        stack.Push(row.make());
        std::vector<CLink*> left = all;
        std::erase(left, row.taken);
        EXPECT_EQ(sink->GetInput(0)->GetLinks(), left);
        EXPECT_EQ(ModuleLinks(), left);
        stack.Undo();
        EXPECT_EQ(sink->GetInput(0)->GetLinks(), all);
        EXPECT_EQ(ModuleLinks(), all);
        stack.Redo();
        EXPECT_EQ(sink->GetInput(0)->GetLinks(), left);
        // Leaves all three links in place for the next row.
        stack.Undo();
    }
    // Nothing to take: the steps change nothing.
    CTypedPart* lonely = Part(20, 20, {ctFloat}, {});
    // The part lonely has no links, and b feeds only sink, so the second step must not take b's
    // link to sink instead.
    stack.Push(std::make_unique<CActionDeleteTopLink>(&Model(), CModuleRef(lonely), 0));
    stack.Push(std::make_unique<CActionDeleteLink>(&Model(), CModuleRef(b), 0, CModuleRef(lonely), 0));
    stack.Undo();
    stack.Undo();
    EXPECT_EQ(ModuleLinks(), all);
}

// The first two links join the same pins, so only their place in the input's list tells which one
// is on top. The moved link goes to the end of the target's list: l2 lands after l3.
TEST_F(LinkActionsTest, AMovedLinkEndGoesBackToItsInputAndPlace)
{
    CTypedPart* a = Part(0, 0, {}, {ctFloat});
    CTypedPart* x = Part(20, 0, {ctFloat, ctFloat}, {});
    CTypedPart* y = Part(20, 10, {ctFloat}, {});
    CLink* l1 = root->CreateLink(a, x, 0, 0);
    CLink* l2 = root->CreateLink(a, x, 0, 0);
    CLink* l3 = root->CreateLink(a, y, 0, 0);
    window.DoAction(std::make_unique<CActionMoveLink>(&Model(), CModuleRef(x), 0, CModuleRef(y), 0));
    EXPECT_EQ(x->GetInput(0)->GetLinks(), std::vector<CLink*>{l1});
    EXPECT_EQ(y->GetInput(0)->GetLinks(), (std::vector<CLink*>{l3, l2})) << "the top link moved";
    ASSERT_TRUE(window.UndoStep());
    EXPECT_EQ(x->GetInput(0)->GetLinks(), (std::vector<CLink*>{l1, l2}));
    EXPECT_EQ(y->GetInput(0)->GetLinks(), std::vector<CLink*>{l3});
    EXPECT_EQ(ModuleLinks(), (std::vector<CLink*>{l1, l2, l3})) << "the module's order too";

    // Onto the same input, or from an input without links: nothing moves,
    // and undoing leaves the other input's links alone.
    const std::vector<CLink*> before = ModuleLinks();
    window.DoAction(std::make_unique<CActionMoveLink>(&Model(), CModuleRef(x), 0, CModuleRef(x), 0));
    window.DoAction(std::make_unique<CActionMoveLink>(&Model(), CModuleRef(x), 1, CModuleRef(y), 0));
    EXPECT_EQ(x->GetInput(1)->GetLinkCount(), 0);
    // UndoStep is expected to succeed once for each of the two steps, though neither moved a link.
    EXPECT_TRUE(window.UndoStep());
    EXPECT_TRUE(window.UndoStep());
    EXPECT_EQ(ModuleLinks(), before);
    EXPECT_EQ(y->GetInput(0)->GetLinks(), std::vector<CLink*>{l3});
    EXPECT_EQ(x->GetInput(1)->GetLinkCount(), 0);
}

// Deleting the link from output 1 leaves l1, l3, and the reordering then makes it l3, l1. The
// first undo must take back only the reordering, and the second returns l2 to its place between
// the others.
TEST_F(LinkActionsTest, TheTopLinkBecomesTheFirstAsAStepOfItsOwn)
{
    CTypedPart* a = Part(0, 0, {}, {ctFloat, ctFloat, ctFloat});
    CTypedPart* sink = Part(20, 0, {ctFloat}, {});
    CLink* l1 = root->CreateLink(a, sink, 0, 0);
    CLink* l2 = root->CreateLink(a, sink, 1, 0);
    CLink* l3 = root->CreateLink(a, sink, 2, 0);
    window.DoAction(std::make_unique<CActionDeleteLink>(&Model(), CModuleRef(a), 1, CModuleRef(sink), 0));
    // Position -1 stands for the top link, here l3 at index 1, and 0 is the place it moves to.
    window.DoAction(std::make_unique<CActionMoveLinkPos>(&Model(), CModuleRef(sink), 0, -1, 0));
    EXPECT_EQ(sink->GetInput(0)->GetLinks(), (std::vector<CLink*>{l3, l1}));
    ASSERT_TRUE(window.UndoStep());
    EXPECT_EQ(sink->GetInput(0)->GetLinks(), (std::vector<CLink*>{l1, l3})) << "the deletion stays";
    ASSERT_TRUE(window.UndoStep());
    EXPECT_EQ(sink->GetInput(0)->GetLinks(), (std::vector<CLink*>{l1, l2, l3}));
}

// At zoom 2 the point (10.6, 20.2) is (5.3, 10.1) in grid units and is stored as (5, 10). Redo
// runs at zoom 8, where dividing again would give about (1.3, 2.5), so the step must keep the zoom
// it was created at.
TEST_F(LinkActionsTest, BendPointsAreStoredInGridUnitsOfTheZoomTheyWereGivenAt)
{
    CTypedPart* a = Part(0, 0, {}, {ctFloat});
    CTypedPart* b = Part(20, 0, {ctFloat}, {});
    const CLinkRef link(root->CreateLink(a, b, 0, 0));
    root->SetZoom(2);
    window.DoAction(std::make_unique<CActionChangeLinkPoints>(&Model(), link, std::vector<PointF>{},
                                                              std::vector<PointF>{PointF(10.6f, 20.2f)}));
    root->SetZoom(8);
    // A scale of 1 reads the points back in plain grid units.
    EXPECT_TRUE(IsOnePoint(link.GetBendPoints(1.0f), 5, 10));
    ASSERT_TRUE(window.UndoStep());
    // The first list given to the step holds the points from before the gesture; it is empty, so
    // undo leaves the link without bends.
    EXPECT_FALSE(link.HasBendPoints());
    ASSERT_TRUE(window.RedoStep());
    EXPECT_TRUE(IsOnePoint(link.GetBendPoints(1.0f), 5, 10)) << "at the zoom of the gesture";
    // An empty handle changes nothing.
    stack.Push(std::make_unique<CActionChangeLinkPoints>(&Model(), CLinkRef(), std::vector<PointF>{},
                                                         std::vector<PointF>{PointF(1, 1)}));
    // Nothing is compared here: the step only has to get through both doing and undoing without a
    // link.
    stack.Undo();
}

} // namespace
} // namespace qmtest
