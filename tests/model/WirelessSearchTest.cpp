// Wireless matching over the module tree: which receivers a transmitter
// reaches, shadowing, upward transmitters and the searches for transmitters.

#include "../support/FakeModelEngine.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "model/InstWirelessIn.h"
#include "model/InstWirelessOut.h"

#include <gtest/gtest.h>

namespace {

// Builds small module trees under one root and runs the wireless searches on them. The helpers
// return plain pointers to components the tree owns, so they hold until the component is removed
// or the fixture ends. Creating and labelling the ends links no receiver by itself: a test calls
// FindReceivers, RefreshWirelessOuts or LinkWirelessByLabel before it expects a link.
class WirelessTest : public ::testing::Test {
protected:
    CInstCustom* Module(CInstCustom* into)
    {
        return static_cast<CInstCustom*>(
            into->GetContents().AddComponent(std::make_unique<CInstCustom>(CInstCustom::kTypeId, &engine, into, 0, 0)));
    }
    // Passing CInstWirelessOut::kUpwardTypeId as the id gives the upward kind. The type goes on
    // input 0 here and on output 0 in In(), and these two must be equal for a match.
    CInstWirelessOut* Out(CInstCustom* into, const char* label, int type = ctFloat, short id = 401)
    {
        auto* out = static_cast<CInstWirelessOut*>(
            into->GetContents().AddComponent(std::make_unique<CInstWirelessOut>(id, &engine, into, 0, 0)));
        out->SetLabel(label);
        out->GetInput(0)->SetType(type);
        return out;
    }
    CInstWirelessIn* In(CInstCustom* into, const char* label, int type = ctFloat)
    {
        auto* in = static_cast<CInstWirelessIn*>(
            into->GetContents().AddComponent(std::make_unique<CInstWirelessIn>(402, &engine, into, 0, 0)));
        in->SetLabel(label);
        in->GetOutput(0)->SetType(type);
        return in;
    }
    static InstList Receivers(CInstWirelessOut* out)
    {
        // A fresh list per call keeps one transmitter's receivers out of the next result.
        InstList list;
        out->AppendReceivers(list);
        return list;
    }

    // Declared before root so that it is destroyed after it: the components are built with its
    // address.
    qmtest::FakeModelEngine engine;
    std::unique_ptr<CInstCustom> root = std::make_unique<CInstCustom>(CInstCustom::kTypeId, &engine, nullptr, 0, 0);
};

} // namespace

TEST_F(WirelessTest, TransmitterReachesItsChannelInTheModulesBelow)
{
    CInstWirelessOut* out = Out(root.get(), "gain");
    In(root.get(), "gain"); // same module: not reached
    CInstCustom* child = Module(root.get());
    CInstWirelessIn* near = In(child, "gain");
    In(child, "Gain");        // labels compare case-sensitively
    In(child, "gain", ctInt); // and types must be equal
    // Two levels below out, and still reached because no module on the way has a transmitter on
    // this channel.
    CInstWirelessIn* deep = In(Module(child), "gain");
    out->FindReceivers();
    EXPECT_EQ(Receivers(out), (InstList{near, deep}));
    InstList feeding;
    deep->AppendTransmitters(feeding);
    EXPECT_EQ(feeding, (InstList{out}));
}

TEST_F(WirelessTest, CloserTransmitterShadowsEverythingBelowIt)
{
    CInstWirelessOut* outer = Out(root.get(), "x");
    CInstCustom* child = Module(root.get());
    CInstWirelessIn* beside = In(child, "x");
    // Sharing outer's label and type is what makes child shadow the modules below. beside is in
    // the same module as inner, so it stays with outer.
    CInstWirelessOut* inner = Out(child, "x");
    CInstWirelessIn* below = In(Module(child), "x");
    outer->FindReceivers();
    inner->FindReceivers();
    // The shadowed module still hands over its own receivers, but no deeper.
    EXPECT_EQ(Receivers(outer), (InstList{beside}));
    EXPECT_EQ(Receivers(inner), (InstList{below}));
}

TEST_F(WirelessTest, UpwardTransmitterServesTheModuleAroundItsOwn)
{
    CInstCustom* a = Module(root.get());
    CInstWirelessOut* up = Out(a, "u", ctFloat, CInstWirelessOut::kUpwardTypeId);
    In(a, "u"); // its own module is never reached
    CInstCustom* b = Module(root.get());
    CInstWirelessIn* sibling = In(b, "u");
    up->FindReceivers();
    EXPECT_EQ(Receivers(up), (InstList{sibling}));
    // This transmitter is added after the receivers were checked, so it can't change that result.
    EXPECT_TRUE(root->HoldsModuleOutInChild(Out(root.get(), "u")));
    EXPECT_TRUE(a->HasWirelessOutComponent());
}

TEST_F(WirelessTest, SearchesForTransmitters)
{
    CInstWirelessOut* top = Out(root.get(), "c");
    CInstCustom* child = Module(root.get());
    CInstWirelessOut* middle = Out(child, "c");
    CInstCustom* grandchild = Module(child);
    CInstWirelessIn* receiver = In(grandchild, "c");

    InstList first;
    grandchild->FindWirelessOuts(middle, first, -1, CString());
    EXPECT_TRUE(first.empty() == false);
    InstList stops;
    // child holds middle itself, so top is not listed although its label and type match.
    child->FindWirelessOuts(middle, stops, -1, CString()); // the first level that finds any
    EXPECT_EQ(stops, (InstList{middle}));
    InstList all;
    child->FindOutsForReceiver(receiver, all, -1, CString()); // always climbs to the root
    EXPECT_EQ(all, (InstList{middle, top}));

    InstList unlinked;
    root->CollectUnlinkedWirelessIns(unlinked);
    EXPECT_EQ(unlinked, (InstList{receiver}));
    // Links the tree from root down; middle gets the receiver, being closer to it than top.
    root->RefreshWirelessOuts();
    // The list still holds the receiver from the first call.
    unlinked.clear();
    root->CollectUnlinkedWirelessIns(unlinked);
    EXPECT_TRUE(unlinked.empty());
    EXPECT_EQ(Receivers(middle), (InstList{receiver}));
}

TEST_F(WirelessTest, ReceiverThatGoesAwayLeavesItsTransmitters)
{
    CInstWirelessOut* out = Out(root.get(), "r");
    CInstCustom* child = Module(root.get());
    CInstWirelessIn* in = In(child, "r");
    out->FindReceivers();
    ASSERT_EQ(out->CountReceivers(), 1);
    // The removed receiver lives on in taken until the reset; after that, in points to nothing
    // usable.
    std::unique_ptr<CInst> taken = child->GetContents().RemoveComponent(in);
    taken.reset();
    EXPECT_EQ(out->CountReceivers(), 0);

    CInstWirelessIn* again = In(child, "r");
    out->FindReceivers();
    // The link made under the old label has to go on both sides once the receiver is matched
    // again.
    again->SetLabel("other");
    child->LinkWirelessByLabel(again, -1, CString());
    EXPECT_FALSE(again->HasTransmitter());
    EXPECT_EQ(out->CountReceivers(), 0);
}
