// Grouping components into a new module: the copies inside at grid (20, 3),
// one port per outside connector that the group's links cross, the links
// routed through it; and the make-module action's do, undo and redo, with
// the components it holds destroyed with it, and the receivers that the
// grouped transmitters fed told of the change.

#include "CountedComponent.h"
#include "EditorFixture.h"

#include "../model/WirelessFixture.h"

#include "../support/ArchiveBytes.h"
#include "editor/actions/ActionMakeModule.h"
#include "model/InstAllIn.h"
#include "model/InstAllOut.h"
#include "model/Link.h"

#include <cmath>

namespace qmtest {
namespace {

class MakeModuleTest : public EditorTest {
protected:
    MakeModuleTest()
    {
        EnsureCountedType();
        root->SetZoom(8);
    }
    // Counted components living now that this test made.
    int Alive() const { return CCounted::alive - m_before; }

    CInst* Add(int x, int y)
    {
        return root->GetContents().AddComponent(root->CreateComponent(kCountedType, &synth, x, y));
    }
    static CLink* Link(CInst* from, int output, CInst* to, int input)
    {
        return from->GetParent()->CreateLink(from, to, output, input);
    }
    bool InRoot(const CInst* c) const { return root->GetContents().Contains(c); }
    std::vector<CInst*> Inside(CInstCustom* module, short type)
    {
        std::vector<CInst*> found;
        for (int i = 0; i < module->GetContents().GetComponentCount(); ++i)
            if (module->GetContents().GetComponent(i)->GetTypeId() == type)
                found.push_back(module->GetContents().GetComponent(i));
        return found;
    }
    static CInst* OwnerOf(CConnectorBase* connector) { return connector ? connector->GetOwner() : nullptr; }

private:
    int m_before = CCounted::alive;
};

TEST_F(MakeModuleTest, TwoComponentsFedByOneOutputGetOnePortWithTwoInnerLinks)
{
    CInst* source = Add(2, 10);
    CInst* a = Add(30, 10);
    CInst* b = Add(30, 20);
    Link(source, 0, a, 0);
    Link(source, 0, b, 1);
    Link(a, 0, b, 0);
    const float z = Model().GetZoom();
    const RectF group = Model().GetBounds({CModuleRef(a), CModuleRef(b)}, false, false);

    const CModuleRef made = Model().MakeModule({CModuleRef(a), CModuleRef(b)});
    CInstCustom* module = made.GetModule();
    ASSERT_NE(module, nullptr);
    // At the group's top, centred on it less four units; the grouped components stay.
    EXPECT_EQ(made.GetGridRect().Y, group.Y / z);
    EXPECT_EQ(module->GetX(), std::lround(group.X / z + group.Width / z / 2 - 4));
    EXPECT_TRUE(InRoot(a) && InRoot(b));

    const std::vector<CInst*> copies = Inside(module, kCountedType);
    ASSERT_EQ(copies.size(), 2u);
    const RectF moved = Model().GetBounds({CModuleRef(copies[0]), CModuleRef(copies[1])}, false, false);
    EXPECT_EQ(moved.X / z, 20.0f);
    EXPECT_EQ(moved.Y / z, 3.0f);
    // The inner link between the copies came too.
    EXPECT_EQ(OwnerOf(copies[1]->GetInput(0)->GetLinks().at(0)->GetSource()), copies[0]);

    // One input port, 16 units left of the group, in the first row, feeding both copies.
    const std::vector<CInst*> ports = Inside(module, CInstAllIn::kTypeId);
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0]->GetX(), 4);
    EXPECT_EQ(ports[0]->GetY(), 4);
    const std::vector<CLink*>& inner = ports[0]->GetOutput(0)->GetLinks();
    ASSERT_EQ(inner.size(), 2u);
    EXPECT_EQ(OwnerOf(inner[0]->GetTarget()), copies[0]);
    EXPECT_EQ(inner[0]->GetInputIndex(), 0);
    EXPECT_EQ(OwnerOf(inner[1]->GetTarget()), copies[1]);
    EXPECT_EQ(inner[1]->GetInputIndex(), 1);
    EXPECT_TRUE(Inside(module, CInstAllOut::kTypeId).empty());
    // Outside, the source feeds the module's one input once.
    ASSERT_EQ(module->GetInputCount(), 1);
    EXPECT_EQ(module->GetOutputCount(), 0);
    ASSERT_EQ(module->GetInput(0)->GetLinkCount(), 1);
    EXPECT_EQ(module->GetInput(0)->GetLink(0)->GetSource(), source->GetOutput(0));
}

TEST_F(MakeModuleTest, TwoLinksIntoOneOutsideInputGoThroughOneOutputPort)
{
    CInst* a = Add(10, 10);
    CInst* b = Add(10, 20);
    CInst* target = Add(50, 10);
    CInst* other = Add(10, 40);
    CLink* before = Link(other, 0, target, 0);
    Link(a, 1, target, 0);
    Link(b, 0, target, 0);
    CLink* second = Link(b, 0, target, 1);

    const CModuleRef made = Model().MakeModule({CModuleRef(a), CModuleRef(b)});
    CInstCustom* module = made.GetModule();
    ASSERT_NE(module, nullptr);
    const std::vector<CInst*> copies = Inside(module, kCountedType);
    const std::vector<CInst*> ports = Inside(module, CInstAllOut::kTypeId);
    ASSERT_EQ(copies.size(), 2u);
    // Target input 0 and input 1: one port each, in rows 0 and 1, 10 units right of the group.
    ASSERT_EQ(ports.size(), 2u);
    ASSERT_EQ(module->GetOutputCount(), 2);
    const float right = Model().GetBounds({CModuleRef(copies[0]), CModuleRef(copies[1])}, false, false).GetRight();
    EXPECT_EQ(ports[0]->GetX(), std::lround(right / Model().GetZoom() + 10));
    EXPECT_EQ((std::vector<int>{ports[0]->GetY(), ports[1]->GetY()}), (std::vector<int>{4, 8}));
    const std::vector<CLink*>& into = ports[0]->GetInput(0)->GetLinks();
    ASSERT_EQ(into.size(), 2u);
    EXPECT_EQ(into[0]->GetSource(), copies[0]->GetOutput(1));
    EXPECT_EQ(into[1]->GetSource(), copies[1]->GetOutput(0));
    EXPECT_EQ(ports[1]->GetInput(0)->GetLink(0)->GetSource(), copies[1]->GetOutput(0));
    // The module's output 0 takes the place of the first grouped link at target input 0.
    const std::vector<CLink*> atTarget = target->GetInput(0)->GetLinks();
    ASSERT_EQ(atTarget.size(), 4u);
    EXPECT_EQ(atTarget[0], before);
    EXPECT_EQ(atTarget[1]->GetSource(), module->GetOutput(0));
    EXPECT_EQ(target->GetInput(1)->GetLink(0)->GetSource(), module->GetOutput(1));
    EXPECT_EQ(target->GetInput(1)->GetLink(1), second);
    // The module is as high as its ports need.
    EXPECT_GE(made.GetGridRect().Height, 2.0f * 2 + 2);

    EXPECT_TRUE(Model().MakeModule({}).IsEmpty());
}

TEST_F(MakeModuleTest, TheActionMovesTheGroupIntoTheModuleAndBackAndOwnsWhatIsOut)
{
    CInst* source = Add(2, 10);
    CInst* a = Add(30, 10);
    CInst* b = Add(30, 20);
    CInst* target = Add(60, 10);
    CLink* feedA = Link(source, 0, a, 0);
    CLink* feedB = Link(source, 0, b, 0);
    CLink* late = Link(source, 0, target, 1);
    CLink* out = Link(b, 1, target, 0);
    const std::vector<CModuleRef> group{CModuleRef(a), CModuleRef(b)};
    const std::vector<CLink*> sourceLinks = source->GetOutput(0)->GetLinks();
    ASSERT_EQ(Alive(), 4);

    auto stack = std::make_unique<CUndoStack>();
    auto owned = std::make_unique<CActionMakeModule>(&Model(), group);
    CActionMakeModule* action = owned.get();
    stack->Push(std::move(owned));
    ASSERT_EQ(action->GetNewModules().size(), 1u);
    CInstCustom* module = action->GetNewModules().front().GetModule();
    EXPECT_TRUE(InRoot(module));
    EXPECT_FALSE(InRoot(a) || InRoot(b));
    EXPECT_EQ(Alive(), 6); // the copies inside as well
    EXPECT_EQ(source->GetOutput(0)->GetLinkCount(), 2);
    EXPECT_EQ(target->GetInput(0)->GetLink(0)->GetSource(), module->GetOutput(0));

    stack->Undo();
    EXPECT_TRUE(InRoot(a) && InRoot(b));
    EXPECT_FALSE(InRoot(module));
    EXPECT_EQ(source->GetOutput(0)->GetLinks(), sourceLinks);
    EXPECT_EQ(target->GetInput(0)->GetLinks(), std::vector<CLink*>{out});
    EXPECT_EQ(a->GetInput(0)->GetLinks(), std::vector<CLink*>{feedA});
    EXPECT_EQ(b->GetInput(0)->GetLinks(), std::vector<CLink*>{feedB});
    EXPECT_EQ(target->GetInput(1)->GetLinks(), std::vector<CLink*>{late});

    stack->Redo();
    EXPECT_TRUE(InRoot(module));
    EXPECT_FALSE(InRoot(a) || InRoot(b));
    EXPECT_EQ(target->GetInput(0)->GetLink(0)->GetSource(), module->GetOutput(0));

    // Done: destroying the action destroys the grouped components, not the module.
    stack.reset();
    EXPECT_EQ(Alive(), 4);
    EXPECT_TRUE(InRoot(module));
    root->GetContents().RemoveComponent(module);
    EXPECT_EQ(Alive(), 2);
}

// Links that meet at one outside connector from several grouped components,
// with links of others between them: undone, the schematic's record is the
// one it had, byte for byte; redone, the one after the first do.
TEST_F(MakeModuleTest, UndoAndRedoGiveBackTheRecordsByteForByte)
{
    CInst* source = Add(2, 10);
    CInst* a = Add(30, 10);
    CInst* b = Add(30, 20);
    CInst* c = Add(30, 40);
    CInst* target = Add(60, 10);
    Link(source, 0, a, 0);
    Link(source, 0, c, 0);
    Link(source, 0, b, 1);
    Link(a, 0, target, 0);
    Link(c, 0, target, 0);
    Link(b, 1, target, 0);
    Link(a, 1, b, 0);
    const auto record = [&] { return SavedBytes([&](CArchive& ar) { root->Save(ar); }); };
    const std::vector<BYTE> before = record();
    CUndoStack stack;
    stack.Push(std::make_unique<CActionMakeModule>(&Model(), std::vector<CModuleRef>{CModuleRef(b), CModuleRef(a)}));
    const std::vector<BYTE> after = record();
    EXPECT_NE(after, before);
    stack.Undo();
    EXPECT_EQ(record(), before);
    stack.Redo();
    EXPECT_EQ(record(), after);
    stack.Undo();
    EXPECT_EQ(record(), before);
}

TEST_F(MakeModuleTest, AnUndoneActionDestroysOnlyTheNewModule)
{
    CInst* a = Add(30, 10);
    CInst* b = Add(30, 20);
    Link(a, 0, b, 0);
    auto stack = std::make_unique<CUndoStack>();
    stack->Push(std::make_unique<CActionMakeModule>(&Model(), std::vector<CModuleRef>{CModuleRef(a), CModuleRef(b)}));
    ASSERT_EQ(Alive(), 4);
    stack->Undo();
    stack.reset();
    EXPECT_EQ(Alive(), 2);
    EXPECT_TRUE(InRoot(a) && InRoot(b));
    EXPECT_EQ(root->GetContents().GetComponentCount(), 2);
    EXPECT_EQ(b->GetInput(0)->GetLinkCount(), 1);
}

TEST_F(MakeModuleTest, TheWindowMakesTheModuleFromTheSelectionAsOneStep)
{
    CInst* a = Add(30, 10);
    CInst* b = Add(30, 20);
    EXPECT_FALSE(window.MakeModuleFromSelection()) << "nothing selected";
    EXPECT_EQ(window.GetUndoStack().GetUndoCount(), 0u);
    Model().AddToSelection({CModuleRef(a), CModuleRef(b)}, false);
    ASSERT_TRUE(window.MakeModuleFromSelection());
    EXPECT_TRUE(synth.IsModified());
    EXPECT_EQ(root->GetContents().GetComponentCount(), 1);
    EXPECT_TRUE(root->GetContents().GetComponent(0)->IsModule());
    ASSERT_TRUE(window.UndoStep());
    EXPECT_FALSE(synth.IsModified());
    EXPECT_TRUE(InRoot(a) && InRoot(b));
    EXPECT_EQ(root->GetContents().GetComponentCount(), 2);
    ASSERT_TRUE(window.RedoStep());
    EXPECT_EQ(root->GetContents().GetComponentCount(), 1);
}

// Counts the triggers reaching its one input.
class CTriggerCount : public CInst {
public:
    CTriggerCount(CInstCustom* parent, int x, int y) : CInst(958, nullptr, parent, x, y)
    {
        AddInput(std::make_unique<CConnectorIn>(this, 0, 0, 0))->SetType(ctTrigger);
    }
    void L2R_TriggerId(int id, short /*index*/) override { ids.push_back(id); }
    std::vector<int> ids;
};

// A transmitter grouped into a module no longer reaches the receivers
// outside it: each of them fires once, all with one id.
TEST_F(MakeModuleTest, ReceiversThatTheGroupFedFireOnceWithOneId)
{
    // A transmitter feeds the receivers in the modules below its own.
    CInstWirelessOut* t = AddTransmitter(&synth, root, "beat", ctTrigger);
    CInstCustom* below = AddModule(40, 40);
    CInstWirelessIn* r1 = AddReceiver(&synth, below, "beat", ctTrigger);
    CInstWirelessIn* r2 = AddReceiver(&synth, below, "beat", ctTrigger);
    CInstWirelessIn* other = AddReceiver(&synth, below, "bar", ctTrigger);
    auto* count =
        static_cast<CTriggerCount*>(below->GetContents().AddComponent(std::make_unique<CTriggerCount>(below, 40, 10)));
    for (CInst* receiver : {static_cast<CInst*>(r1), static_cast<CInst*>(r2), static_cast<CInst*>(other)})
        below->CreateLink(receiver, count, 0, 0);
    root->RefreshWirelessOuts();
    ASSERT_EQ(ReceiversOf(t).size(), 2u);

    Model().AddToSelection({CModuleRef(t)}, false);
    ASSERT_TRUE(window.MakeModuleFromSelection());
    ASSERT_EQ(count->ids.size(), 2u) << "r1 and r2, not the receiver of another channel";
    EXPECT_EQ(count->ids[0], count->ids[1]);
    count->ids.clear();
    ASSERT_TRUE(window.UndoStep());
    EXPECT_TRUE(count->ids.empty()) << "back in place the transmitter feeds them again";
}

} // namespace
} // namespace qmtest
