/*
 * Wires probe components together with Connect, then drives one pin and reads what came out: the
 * link lists at both ends and in the root module, the limit flags on the links, and the triggers
 * and pulls the probes recorded. The feedback tests share a loop of two links, first closing it to
 * reach the limit and then opening it, because a flagged link is cleared by a later shallow pass
 * through that same link. The last two tests send mouse events down view links and record which
 * targets receive them.
 */
#include "ModelFixture.h"

#include "model/ViewMouseEvent.h"

namespace qmtest {
namespace {

using Links = std::vector<CLink*>;

TEST_F(ModelTest, LinksAttachDetachAndReattach)
{
    CProbe* a = AddProbe();
    CProbe* b = AddProbe();
    CLink* first = Connect(a, 0, b, 0);
    CLink* second = Connect(a, 0, b, 0);
    // The order is the link's position in the pin's list, so the second of two parallel links gets
    // 1 at each end.
    EXPECT_EQ(first->GetSourceOrder(), 0);
    EXPECT_EQ(second->GetSourceOrder(), 1);
    EXPECT_EQ(second->GetTargetOrder(), 1);
    EXPECT_EQ(second->GetInputIndex(), 0);
    EXPECT_EQ(second->GetOutputPinNumber(), 4); // output 0 behind four inputs
    EXPECT_EQ(second->GetSourceType(), ctInt);

    // Detach takes the link out everywhere; Reattach puts it back in its place.
    first->Detach(true);
    EXPECT_EQ(a->GetOutput(0)->GetLinks(), Links{second});
    EXPECT_EQ(b->GetInput(0)->GetLinks(), Links{second});
    EXPECT_EQ(root->GetContents().GetLinks(), Links{second});
    // Both low flag bits are set while the link is detached and clear again once it is back in the
    // lists.
    EXPECT_EQ(first->GetFlags() & 0x03, 0x03);
    first->Reattach();
    // The parentheses keep the macro from splitting the braced list at its comma; lists of one
    // link do without them.
    EXPECT_EQ(a->GetOutput(0)->GetLinks(), (Links{first, second}));
    EXPECT_EQ(b->GetInput(0)->GetLinks(), (Links{first, second}));
    EXPECT_EQ(first->GetFlags() & 0x03, 0);
    EXPECT_EQ(root->GetContents().GetLinks().size(), 2u);

    // Taking a component out keeps its links in its own lists for undo.
    b->DetachLinks();
    EXPECT_TRUE(a->GetOutput(0)->GetLinks().empty());
    EXPECT_EQ(b->GetInput(0)->GetLinks(), (Links{first, second}));
    EXPECT_TRUE(root->GetContents().GetLinks().empty());
    b->AttachLinks();
    EXPECT_EQ(a->GetOutput(0)->GetLinkCount(), 2);
    EXPECT_EQ(root->GetContents().GetLinks().size(), 2u);
    EXPECT_EQ(first->GetFlags() & 0x03, 0);

    // SetTo moves the link to another input.
    second->SetTo(b->GetInput(3));
    EXPECT_EQ(b->GetInput(0)->GetLinks(), Links{first});
    EXPECT_EQ(first->GetTargetOrder(), 0);
    EXPECT_EQ(b->GetInput(3)->GetLinks(), Links{second});

    first->Delete();
    EXPECT_TRUE(b->GetInput(0)->GetLinks().empty());
    EXPECT_EQ(a->GetOutput(0)->GetLinks(), Links{second});
    EXPECT_EQ(root->GetContents().GetLinks(), Links{second});
}

TEST_F(ModelTest, DestroyingAComponentDeletesItsLinks)
{
    CProbe* a = AddProbe();
    // The test owns b itself instead of adding it to the root's contents, so reset() can destroy
    // it while a and the root stay alive to be checked. One link enters b and one leaves it, so
    // both directions are covered.
    auto b = std::make_unique<CProbe>(kProbeType, &engine, root.get(), 0, 0);
    Connect(a, 1, b.get(), 0);
    Connect(b.get(), 2, a, 3);
    b.reset();
    EXPECT_TRUE(a->GetOutput(1)->GetLinks().empty());
    EXPECT_TRUE(a->GetInput(3)->GetLinks().empty());
    EXPECT_TRUE(root->GetContents().GetLinks().empty());
}

TEST_F(ModelTest, NewLinksMakeTheConsumerReadItsInputs)
{
    CProbe* a = AddProbe();
    CProbe* b = AddProbe();
    CLink* link = Connect(a, 0, b, 0);
    // Forgets whatever connecting has already triggered, so that the count below belongs to
    // Reattach alone.
    b->triggers.clear();
    link->Detach(true);
    EXPECT_TRUE(b->triggers.empty()); // no links left to read
    link->Reattach();
    ASSERT_EQ(b->triggers.size(), 1u);
    // The probe stores pairs of id and input index; second is the index, here input 0.
    EXPECT_EQ(b->triggers[0].second, 0);
    EXPECT_EQ(b->GetInput(0)->GetTriggerCount(), 1u);
}

// Two components whose outputs feed each other's inputs.
class FeedbackTest : public ModelTest {
protected:
    FeedbackTest()
    {
        a = AddProbe();
        b = AddProbe();
        ab = Connect(a, 0, b, 0);
        ba = Connect(b, 0, a, 0);
        // Building the loop may have triggered both probes, so each test starts with empty
        // records.
        a->triggers.clear();
        b->triggers.clear();
    }

    CProbe* a;
    CProbe* b;
    CLink* ab;
    CLink* ba;
};

TEST_F(FeedbackTest, TriggerLoopStopsAtTheLimitPlusTheExtra)
{
    struct LoopCase {
        FeedbackLimits limits;
        std::size_t passed; // triggers each component receives
    };
    // One trigger from a reaches b, then a, then b again, so both probes receive equally many.
    // With the last limits the path is b, a, b, a and then it stops: 2 each.
    const LoopCase cases[] = {{kNormalFeedbackLimits, 20}, {kHighFeedbackLimits, 1009}, {kInitialFeedbackLimits, 2}};
    for (const LoopCase& c : cases) {
        ScopedFeedbackLimits limits(c.limits);
        a->triggers.clear();
        b->triggers.clear();
        a->forwardTriggers = b->forwardTriggers = true;
        a->GetOutput(0)->Trigger(5);
        EXPECT_EQ(b->triggers.size(), c.passed) << c.limits.limit;
        EXPECT_EQ(a->triggers.size(), c.passed) << c.limits.limit;
        EXPECT_TRUE(ab->GetFlags() & CLink::lfTriggerLimit);
        EXPECT_TRUE(ba->GetFlags() & CLink::lfTriggerLimit);
        EXPECT_TRUE(root->HasError());

        // A single trigger through the open loop clears the flag it enters.
        a->forwardTriggers = b->forwardTriggers = false;
        // With forwarding off this trigger crosses ab alone, so ba needs its own from b. Once both
        // flags are clear the module's error is gone too, and the next case starts from a clear
        // state.
        a->GetOutput(0)->Trigger(6);
        EXPECT_FALSE(ab->GetFlags() & CLink::lfTriggerLimit);
        b->GetOutput(0)->Trigger(7);
        EXPECT_FALSE(ba->GetFlags() & CLink::lfTriggerLimit);
        EXPECT_FALSE(root->HasError());
    }
}

TEST_F(FeedbackTest, ValueLoopAnswersEmptyBeyondTheLimit)
{
    ScopedFeedbackLimits limits(kNormalFeedbackLimits);
    for (CProbe* probe : {a, b}) {
        // The probe symbol declares its pins as ctInt, so both ends of both links change type
        // before strings are pulled.
        probe->SetInputType(0, ctString);
        probe->SetOutputType(0, ctString);
    }
    // Each probe appends one "x" to what its own input 0 returns. Twenty passes through b and
    // twenty through a therefore give 40 characters.
    a->loopStrings = b->loopStrings = true;
    // Each link passes 20 nested pulls; the 21st through b->a answers "".
    EXPECT_EQ(a->GetInput(0)->GetString(1), CString('x', 40));
    EXPECT_TRUE(ab->GetFlags() & CLink::lfValueLimit);
    EXPECT_TRUE(ba->GetFlags() & CLink::lfValueLimit);
    EXPECT_TRUE(root->HasError());

    // Shallow pulls clear the flags again, and the module's mark with the last one.
    b->loopStrings = false;
    // Now b answers by itself, so the next pull crosses ba and goes no further. That clears ba,
    // while ab is still flagged and keeps the module in error.
    b->answers[0].s = "end";
    EXPECT_EQ(a->GetInput(0)->GetString(2), "end");
    EXPECT_FALSE(ba->GetFlags() & CLink::lfValueLimit);
    EXPECT_TRUE(root->HasError());
    a->loopStrings = false;
    // The result is ignored; the pull is made to cross ab, the last flagged link.
    b->GetInput(0)->GetString(3);
    EXPECT_FALSE(ab->GetFlags() & CLink::lfValueLimit);
    EXPECT_FALSE(root->HasError());
}

TEST_F(FeedbackTest, ListLoopIsFlaggedByTheOutermostPull)
{
    ScopedFeedbackLimits limits(kNormalFeedbackLimits);
    for (CProbe* probe : {a, b}) {
        probe->SetInputType(0, ctIntArray);
        probe->SetOutputType(0, ctIntArray);
    }
    a->loopLists = b->loopLists = true;
    // The second round starts with ba already flagged and expects the same 21 pulls, so a set flag
    // does not block later pulls.
    for (int round = 0; round < 2; ++round) {
        a->listPulls = b->listPulls = 0;
        EXPECT_EQ(a->GetInput(0)->GetIntArray(round), nullptr);
        // Each link asks at depths 0 to 20 and answers null at 21.
        EXPECT_EQ(b->listPulls, 21);
        EXPECT_EQ(a->listPulls, 21);
        EXPECT_TRUE(ba->GetFlags() & CLink::lfValueLimit);
        EXPECT_TRUE(root->HasError());
    }

    IntArray list{1, 2};
    b->loopLists = false;
    b->answers[0].intArray = &list;
    // Comparing addresses shows that b's own array comes through the link, not a copy.
    // a->loopLists is still true but plays no part, since the pull ends at b.
    EXPECT_EQ(a->GetInput(0)->GetIntArray(3), &list);
    EXPECT_FALSE(ba->GetFlags() & CLink::lfValueLimit);
}

TEST_F(ModelTest, ViewLinksPassDragsOnlyWhileTheyHoldTheCapture)
{
    struct MouseProbe : CProbe {
        using CProbe::CProbe;
        void L2R_MouseEvent(int, CViewMouseEvent& event, short) override { kinds.push_back(event.m_kind); }
        std::vector<int> kinds;
    };
    CProbe* view = AddProbe();
    // AddComponent takes the probe over and returns its base type; the cast holds because the
    // object was made as a MouseProbe right here.
    auto* target = static_cast<MouseProbe*>(
        root->GetContents().AddComponent(std::make_unique<MouseProbe>(kProbeType, &engine, root.get(), 0, 0)));
    CLink* link = Connect(view, 0, target, 0);

    auto send = [&](int kind) {
        // A new event for each send keeps a handled mark from one send out of the next.
        CViewMouseEvent event;
        event.m_kind = kind;
        view->GetOutput(0)->MouseEvent(1, event);
    };
    send(CViewMouseEvent::moved);
    send(CViewMouseEvent::pressEnded);
    EXPECT_TRUE(target->kinds.empty());
    link->SetCapture(1);
    send(CViewMouseEvent::moved);
    send(CViewMouseEvent::leftPressed); // a press takes the capture away
    send(CViewMouseEvent::moved);
    // Three sends after SetCapture leave two entries: the press that ends the capture is still
    // delivered, and the move after it is dropped.
    EXPECT_EQ(target->kinds, (std::vector<int>{CViewMouseEvent::moved, CViewMouseEvent::leftPressed}));
}

TEST_F(ModelTest, MouseEventsVisitLinksLastToFirstUntilHandled)
{
    struct HandlingProbe : CProbe {
        using CProbe::CProbe;
        void L2R_MouseEvent(int, CViewMouseEvent& event, short) override
        {
            ++events;
            // Written on each delivery, so a probe with handles false leaves the event open for
            // the next link in the walk.
            event.m_handled = handles;
        }
        int events = 0;
        bool handles = false;
    };
    CProbe* view = AddProbe();
    auto make = [&] {
        return static_cast<HandlingProbe*>(
            root->GetContents().AddComponent(std::make_unique<HandlingProbe>(kProbeType, &engine, root.get(), 0, 0)));
    };
    HandlingProbe* first = make();
    HandlingProbe* last = make();
    // The order of connecting sets the order in the output's list. The walk starts at its end, so
    // last is asked first, and its answer keeps the event from first.
    Connect(view, 0, first, 0);
    Connect(view, 0, last, 0);
    last->handles = true;
    CViewMouseEvent press;
    // No link holds the capture here, and the press still arrives; a move would not.
    press.m_kind = CViewMouseEvent::leftPressed;
    view->GetOutput(0)->MouseEvent(1, press);
    EXPECT_EQ(last->events, 1);
    EXPECT_EQ(first->events, 0);
}

} // namespace
} // namespace qmtest
