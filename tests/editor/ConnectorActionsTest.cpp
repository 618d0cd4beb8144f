// Adding and deleting a component's connectors as steps to undo, directly
// and through the window's connector commands ("*Add", "*Delete", a "$"
// joining the step to the one before).

#include "EditorFixture.h"

#include "../support/ArchiveBytes.h"

#include "editor/actions/ActionAddConnector.h"
#include "editor/actions/ActionDeleteConnector.h"
#include "editor/actions/ActionCreateNewLink.h"
#include "editor/actions/ConnectorActions.h"
#include "editor/actions/LinkActions.h"
#include "model/Link.h"

namespace qmtest {
namespace {

// Two inputs (Float, Int) and one output (String), 8 units wide.
class CTwoInOneOut : public CInst {
public:
    CTwoInOneOut(CInstCustom* parent, int x, int y) : CInst(958, nullptr, parent, x, y)
    {
        AddInput(std::make_unique<CConnectorIn>(this, 0, 0, 3))->SetType(ctFloat);
        AddInput(std::make_unique<CConnectorIn>(this, 1, 0, 5))->SetType(ctInt);
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 6, 3))->SetType(ctString);
    }
    RectF GetRect(float zoom) override { return RectF(m_x * zoom, m_y * zoom, 8.0f * zoom, 8.0f * zoom); }
};

class ConnectorActionsTest : public EditorTest {
protected:
    CInst* Add() { return root->GetContents().AddComponent(std::make_unique<CTwoInOneOut>(root, 10, 10)); }
    static std::vector<int> Types(CInst* c, bool inputs)
    {
        std::vector<int> types;
        for (int k = 0; k < (inputs ? c->GetInputCount() : c->GetOutputCount()); ++k)
            types.push_back(inputs ? c->GetInput(k)->GetType() : c->GetOutput(k)->GetType());
        return types;
    }
    CUndoStack stack;
};

TEST_F(ConnectorActionsTest, AnAddedConnectorFollowsTheGivenOneAndGoesWithTheUndoneAction)
{
    CInst* c = Add();
    const CModuleRef h(c);
    const struct {
        int index;
        std::vector<int> inputs, outputs;
    } cases[] = {
        {1, {ctFloat, ctInt, ctInt}, {ctString}},    // after the last input
        {0, {ctFloat, ctFloat, ctInt}, {ctString}},  // after the first
        {2, {ctFloat, ctInt}, {ctString, ctString}}, // after the output
        {-1, {ctFloat, ctInt}, {ctString}},          // the front only of a component without inputs
        {7, {ctFloat, ctInt}, {ctString}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.index);
        auto action = std::make_unique<CActionAddConnector>(&Model(), h, row.index);
        CActionAddConnector* added = action.get();
        stack.Push(std::move(action));
        EXPECT_EQ(Types(c, true), row.inputs);
        EXPECT_EQ(Types(c, false), row.outputs);
        stack.Undo();
        EXPECT_TRUE(!added->IsDone());
        EXPECT_EQ(Types(c, true), (std::vector<int>{ctFloat, ctInt}));
        EXPECT_EQ(Types(c, false), (std::vector<int>{ctString}));
        stack.Redo();
        EXPECT_EQ(Types(c, true), row.inputs);
        stack.Undo();
    }
    // Without inputs -1 makes a String input; undone, it goes again.
    h.RemoveInput(1);
    h.RemoveInput(0);
    stack.Push(std::make_unique<CActionAddConnector>(&Model(), h, -1));
    EXPECT_EQ(Types(c, true), (std::vector<int>{ctString}));
    stack.Undo();
    EXPECT_EQ(c->GetInputCount(), 0);
}

TEST_F(ConnectorActionsTest, ADeletedOutputComesBackWithItsLinksAndGoesAgain)
{
    CInst* c = Add();
    CInst* sink = AddPart(40, 10);
    CLink* link = root->CreateLink(c, sink, 0, 0);
    CConnectorOut* output = c->GetOutput(0);
    auto owned = std::make_unique<CActionDeleteConnector>(&Model(), CModuleRef(c), 2);
    CActionDeleteConnector* action = owned.get();
    stack.Push(std::move(owned));
    EXPECT_EQ(c->GetOutputCount(), 0);
    EXPECT_EQ(action->GetTakenOutput(), output);
    EXPECT_EQ(sink->GetInput(0)->GetLinkCount(), 0);
    stack.Undo();
    EXPECT_EQ(action->GetTakenOutput(), nullptr);
    ASSERT_EQ(c->GetOutput(0), output);
    EXPECT_EQ(sink->GetInput(0)->GetLinks(), std::vector<CLink*>{link});
    EXPECT_EQ(root->GetContents().GetLinks(), std::vector<CLink*>{link});
    stack.Redo();
    EXPECT_EQ(action->GetTakenOutput(), output);
    EXPECT_TRUE(root->GetContents().GetLinks().empty());
}

TEST_F(ConnectorActionsTest, TheWindowRunsConnectorCommandsAsStepsToUndo)
{
    CInst* c = Add();
    const CModuleRef h(c);
    const struct {
        const char* command;
        int connector;
        bool taken;
        int inputs, outputs;
        bool joined;
    } cases[] = {
        {"*Add", 1, true, 3, 1, false},
        {"*Add$", 3, true, 3, 2, true},
        {"*Delete", 0, true, 2, 2, false},
        {"*Delete$", 2, true, 2, 1, true},
        {"x*Add", 0, true, 3, 1, false},
        {"Name", 0, false, 3, 1, false}, // not a command ("*Name" opens the name's edit)
        // Moves only where the connector can move within its side; "$" does not join them.
        {"*MoveUp", 1, true, 3, 1, false},
        {"*MoveUp", 0, false, 3, 1, false},
        {"*MoveDn", 2, false, 3, 1, false},
        {"*MoveDn$", 0, false, 3, 1, false},
        {"*MoveDn", 0, true, 3, 1, false},
        {"*MoveUp", 3, false, 3, 1, false},
    };
    std::size_t steps = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.command);
        EXPECT_EQ(window.OnConnectorCommand(h, row.connector, row.command), row.taken);
        EXPECT_EQ(c->GetInputCount(), row.inputs);
        EXPECT_EQ(c->GetOutputCount(), row.outputs);
        if (row.taken) {
            ++steps;
            EXPECT_EQ(window.GetUndoStack().GetUndoActions().back()->GetFlag(), row.joined);
        }
        EXPECT_EQ(window.GetUndoStack().GetUndoCount(), steps);
    }
    EXPECT_TRUE(synth.IsModified());
    // Joined steps undo with the one before: five steps back to the start.
    for (int step = 0; step < 5; ++step)
        EXPECT_TRUE(window.UndoStep());
    EXPECT_EQ(Types(c, true), (std::vector<int>{ctFloat, ctInt}));
    EXPECT_EQ(Types(c, false), (std::vector<int>{ctString}));
    EXPECT_FALSE(synth.IsModified());
}

// A module port that took its type from its link is not fixed to it:
// giving it a type fixes it, undoing lets it follow its link again, so
// that the module's record is the one it had.
TEST_F(ConnectorActionsTest, UndoingARetypedPortLetsItFollowItsLinkAgain)
{
    CInstCustom* module = AddModule(10, 10);
    CInst* source = module->CreateComponentAt(16, 16, 410, 8);
    CInst* port = module->CreateComponentAt(200, 16, 139, 8);
    const CModuleRef handle(port);
    stack.Push(std::make_unique<CActionCreateNewLink>(&Model(), CModuleRef(source), 0, true, handle, 0));
    ASSERT_EQ(handle.GetConnectorType(0), ctFloat) << "taken from the link";
    const std::vector<BYTE> before = SavedBytes([module](CArchive& ar) { module->Save(ar); });
    stack.Push(std::make_unique<CActionChangeConnectorType>(&Model(), handle, 0, ctInt));
    EXPECT_EQ(handle.GetConnectorType(0), ctInt);
    const std::vector<BYTE> done = SavedBytes([module](CArchive& ar) { module->Save(ar); });
    stack.Undo();
    EXPECT_EQ(handle.GetConnectorType(0), ctFloat);
    EXPECT_EQ(SavedBytes([module](CArchive& ar) { module->Save(ar); }), before);
    stack.Redo();
    EXPECT_EQ(SavedBytes([module](CArchive& ar) { module->Save(ar); }), done);
    stack.Undo();
    // Following, it goes back to no type of its own once the link goes.
    const CLinkRef link(module->GetContents().GetLinks().front());
    stack.Push(std::make_unique<CActionDeleteLink>(&Model(), CModuleRef(source), link.GetOutputPinNumber(), handle, 0));
    EXPECT_EQ(handle.GetConnectorType(0), ctTemplate);
}

} // namespace
} // namespace qmtest
