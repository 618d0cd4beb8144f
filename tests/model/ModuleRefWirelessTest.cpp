// The handle's wireless operations: which components are wireless, the
// cycle through a component and its partners, firing a channel's ends, and
// re-pairing after a rename or a retype, after drops (the receivers a set
// of components feeds) and for the "Properties" transmitters.

#include "ModelFixture.h"
#include "WirelessFixture.h"

#include "model/ModuleRef.h"

namespace {

using namespace qmtest;

// Builds small module trees under the fixture's root, places transmitters and receivers in them by
// label and connector type, and checks what CModuleRef answers about them or does to them. In the
// tests that compare pairings, root->RefreshWirelessOuts() first pairs the ends; ReceiversOf and
// TransmittersOf then read the result from either side. Tests that rename or retype an end change
// the component first and call the matching relink afterwards, since the relink works from the
// component's new state. CollectFedReceivers is checked without such a refresh.
class ModuleRefWirelessTest : public ModelTest {
protected:
    CInstCustom* Module(CInstCustom* into)
    {
        // The contents of the enclosing module own the new component, so the returned pointer is
        // borrowed. The cast relies on kTypeId making a CInstCustom.
        return static_cast<CInstCustom*>(
            into->GetContents().AddComponent(into->CreateComponent(CInstCustom::kTypeId, &engine, 0, 0)));
    }
    // The type id picks the kind of transmitter: the default makes a local one, kUpwardTypeId one
    // that feeds the surroundings of its module.
    CInstWirelessOut* Out(CInstCustom* into, const char* label, int type = ctFloat,
                          short id = CInstWirelessOut::kTypeId)
    {
        return AddTransmitter(&engine, into, label, type, id);
    }
    CInstWirelessIn* In(CInstCustom* into, const char* label, int type = ctFloat)
    {
        return AddReceiver(&engine, into, label, type);
    }
    // Keeps the order of the list, so a comparison with collected handles checks their order as
    // well.
    static std::vector<CModuleRef> Handles(const InstList& list) { return {list.begin(), list.end()}; }
};

TEST_F(ModuleRefWirelessTest, WirelessKindsByTypeId)
{
    CInstCustom* holder = Module(root.get());
    const CModuleRef local(Out(root.get(), "a")), upward(Out(holder, "a", ctFloat, CInstWirelessOut::kUpwardTypeId)),
        receiver(In(root.get(), "a")), probe(AddProbe()), module(holder), empty;
    // The last column asks about a module's inside: it holds for the module around the upward
    // transmitter, not for that transmitter itself.
    const struct {
        const CModuleRef& handle;
        bool wireless, transmitter, isLocal, isUpward, holdsUpward;
    } rows[] = {
        {local, true, true, true, false, false},      {upward, true, true, false, true, false},
        {receiver, true, false, false, false, false}, {probe, false, false, false, false, false},
        {module, false, false, false, false, true},   {empty, false, false, false, false, false},
    };
    for (const auto& row : rows) {
        // Names the row by its type id when an expectation fails.
        SCOPED_TRACE(row.handle.GetTypeId());
        EXPECT_EQ(row.handle.IsWirelessComponent(), row.wireless);
        EXPECT_EQ(row.handle.IsWirelessTransmitter(), row.transmitter);
        EXPECT_EQ(row.handle.IsLocalTransmitter(), row.isLocal);
        EXPECT_EQ(row.handle.IsUpwardTransmitter(), row.isUpward);
        EXPECT_EQ(row.handle.HasUpwardTransmitter(), row.holdsUpward);
    }
}

TEST_F(ModuleRefWirelessTest, PartnersAreSteppedThroughInACycleThatComesBackToTheComponent)
{
    // W in the root feeds A and B in the modules below it, in that order.
    const CModuleRef w(Out(root.get(), "gain"));
    const CModuleRef a(In(Module(root.get()), "gain")), b(In(Module(root.get()), "gain"));
    const CModuleRef lonely(In(Module(root.get()), "nobody"));
    // Runs once all the ends are in place, so that W's partners include both A and B.
    root->RefreshWirelessOuts();

    // The handle called on owns the cycle and the argument is the current position in it: W, A, B
    // and back to W.
    EXPECT_EQ(w.NextWirelessPartner(w), a);
    EXPECT_EQ(w.NextWirelessPartner(a), b);
    EXPECT_EQ(w.NextWirelessPartner(b), w);
    EXPECT_EQ(w.PreviousWirelessPartner(w), b);
    EXPECT_EQ(w.PreviousWirelessPartner(b), a);
    EXPECT_EQ(w.PreviousWirelessPartner(a), w);
    EXPECT_TRUE(w.NextWirelessPartner(lonely).IsEmpty()) << "a handle outside the cycle";
    EXPECT_TRUE(w.PreviousWirelessPartner(lonely).IsEmpty());

    // Both start at values the call must overwrite, so the checks on them can't pass by accident.
    int count = -1;
    bool isReceiver = true;
    // Position 0 is the component itself and partners count from 1, so B, the second of two, is at
    // 2; the count leaves the component out.
    EXPECT_EQ(w.GetWirelessPartnerIndex(b, count, isReceiver), 2);
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(isReceiver);
    EXPECT_EQ(w.GetWirelessPartnerIndex(w, count, isReceiver), 0);
    EXPECT_EQ(w.GetWirelessPartnerIndex(lonely, count, isReceiver), -1);
    // From a receiver's side its transmitters are the partners.
    EXPECT_EQ(a.GetWirelessPartnerIndex(w, count, isReceiver), 1);
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(isReceiver);
    // With one partner the cycle has two stops, so the step after W is A again.
    EXPECT_EQ(a.NextWirelessPartner(w), a);

    // Without partners the component stays where it is.
    EXPECT_EQ(lonely.NextWirelessPartner(lonely), lonely);
    EXPECT_EQ(lonely.PreviousWirelessPartner(lonely), lonely);
    const CModuleRef probe(AddProbe());
    // A component that isn't wireless has no place even in its own cycle. The count of 1 and the
    // true flag left by the receiver above are reset.
    EXPECT_EQ(probe.GetWirelessPartnerIndex(probe, count, isReceiver), -1);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(isReceiver);
}

TEST_F(ModuleRefWirelessTest, FiringTheEndsOfAChannel)
{
    CInstWirelessOut* local = Out(root.get(), "t", ctTrigger);
    CInstCustom* holder = Module(root.get());
    CInstWirelessOut* upward = Out(holder, "u", ctTrigger, CInstWirelessOut::kUpwardTypeId);
    CInstCustom* below = Module(root.get());
    CInstWirelessIn* receiver = In(below, "t", ctTrigger);
    CInstWirelessIn* upwardReceiver = In(Module(root.get()), "u", ctTrigger);
    CProbe* consumer = AddProbe(10, 10, below);
    Connect(receiver, 0, consumer, 0, below);
    CProbe* upwardConsumer = AddProbe(10, 10, upwardReceiver->GetParent());
    Connect(upwardReceiver, 0, upwardConsumer, 0, upwardReceiver->GetParent());
    // The ends keep their channel type whatever they are linked to.
    receiver->SetOutputType(0, ctTrigger);
    upwardReceiver->SetOutputType(0, ctTrigger);
    root->RefreshWirelessOuts();
    ASSERT_EQ(ReceiversOf(local), (InstList{receiver}));

    CModuleRef(local).TriggerTransmitterInput();
    EXPECT_TRUE(consumer->triggers.empty()) << "the transmitter's input has no link";
    // Now both transmitters have a linked input. The input types are set back to ctTrigger after
    // linking, and the refresh pairs the ends again on that type.
    Connect(AddProbe(), 0, local, 0);
    Connect(AddProbe(10, 10, holder), 0, upward, 0, holder);
    local->SetInputType(0, ctTrigger);
    upward->SetInputType(0, ctTrigger);
    root->RefreshWirelessOuts();
    // Shows that the upward transmitter does have a receiver, so the empty trigger list further
    // down comes from its kind and not from a missing pairing.
    ASSERT_EQ(ReceiversOf(upward), (InstList{upwardReceiver}));
    CModuleRef(local).TriggerTransmitterInput();
    // Stops the test here on failure, because entries 0 and 1 of this list are read below.
    ASSERT_EQ(consumer->triggers.size(), 1u);
    CModuleRef(upward).TriggerTransmitterInput();
    EXPECT_TRUE(upwardConsumer->triggers.empty()) << "an upward transmitter is not fired";

    // Fires the receiver's own output without going through the transmitter, which adds the second
    // entry at the consumer.
    CModuleRef(receiver).TriggerReceiverOutput();
    ASSERT_EQ(consumer->triggers.size(), 2u);
    EXPECT_NE(consumer->triggers[1].first, consumer->triggers[0].first) << "a fresh run-time id";
    CModuleRef(local).TriggerReceiverOutput();
    EXPECT_EQ(consumer->triggers.size(), 2u) << "only a receiver's output";
}

TEST_F(ModuleRefWirelessTest, ARenamedEndIsPairedOnItsNewChannel)
{
    CInstWirelessOut* w = Out(root.get(), "Gain");
    CInstCustom* below = Module(root.get());
    CInstWirelessIn* gain = In(below, "Gain");
    CInstWirelessIn* level = In(below, "Level");
    root->RefreshWirelessOuts();
    ASSERT_EQ(ReceiversOf(w), (InstList{gain}));

    // The label changes first and the old one is passed to the relink, as the component itself no
    // longer knows which channel to leave.
    w->SetLabel("Level");
    CModuleRef(w).RelinkWirelessAfterRename("Gain");
    EXPECT_EQ(ReceiversOf(w), (InstList{level}));
    EXPECT_TRUE(TransmittersOf(gain).empty());
    EXPECT_EQ(TransmittersOf(level), (InstList{w}));

    // A receiver renamed onto the channel joins it, and leaves the old one.
    gain->SetLabel("Level");
    CModuleRef(gain).RelinkWirelessAfterRename("Gain");
    // The receivers stand in the order of the tree, not of joining: gain was added to the module
    // first but joined this channel last.
    EXPECT_EQ(ReceiversOf(w), (InstList{gain, level}));
    level->SetLabel("Gain");
    // No transmitter is labelled "Gain" any more, so level ends up without a partner.
    CModuleRef(level).RelinkWirelessAfterRename("Level");
    EXPECT_EQ(ReceiversOf(w), (InstList{gain}));
    EXPECT_TRUE(TransmittersOf(level).empty());
}

TEST_F(ModuleRefWirelessTest, ARetypedTransmitterLeavesTheReceiversOfItsOldType)
{
    CInstWirelessOut* w = Out(root.get(), "x", ctFloat);
    CInstCustom* below = Module(root.get());
    CInstWirelessIn* floats = In(below, "x", ctFloat);
    CInstWirelessIn* ints = In(below, "x", ctInt);
    root->RefreshWirelessOuts();
    ASSERT_EQ(ReceiversOf(w), (InstList{floats}));

    // Unlike the rename, this relink is not told the old value. The connector keeps it as its
    // previous type, which is checked before the call.
    w->GetInput(0)->SetType(ctInt);
    ASSERT_EQ(w->GetInput(0)->GetPreviousType(), ctFloat);
    CModuleRef(w).RelinkWirelessAfterTypeChange();
    EXPECT_EQ(ReceiversOf(w), (InstList{ints}));
    EXPECT_TRUE(TransmittersOf(floats).empty());

    // Taken out of its module it is not re-paired.
    std::unique_ptr<CInst> out = root->GetContents().RemoveComponent(w);
    // The pointer w stays valid because out owns the component meanwhile. The float receiver is
    // not joined and the old list stays as it was.
    w->GetInput(0)->SetType(ctFloat);
    CModuleRef(w).RelinkWirelessAfterTypeChange();
    EXPECT_EQ(ReceiversOf(w), (InstList{ints}));
    // Gives ownership back to the root's contents; otherwise out would destroy the component at
    // the end of this test body.
    root->GetContents().InsertComponent(std::move(out));
}

// root: [M, rv "v", ra "a"]; M: [T "a", X: [U 419 "u"], V 419 "v", Sub: [rA "a", ru "u", rV "v"]]
TEST_F(ModuleRefWirelessTest, TheReceiversASetFeedsInItsModuleAndAroundIt)
{
    CInstCustom* m = Module(root.get());
    CInstWirelessIn* rv = In(root.get(), "v");
    // No pointer is kept, as this receiver must turn up in neither result: T is local and doesn't
    // reach outside M.
    In(root.get(), "a");
    CInstWirelessOut* t = Out(m, "a");
    CInstCustom* x = Module(m);
    Out(x, "u", ctFloat, CInstWirelessOut::kUpwardTypeId);
    CInstWirelessOut* v = Out(m, "v", ctFloat, CInstWirelessOut::kUpwardTypeId);
    CInstCustom* sub = Module(m);
    CInstWirelessIn* rA = In(sub, "a");
    CInstWirelessIn* ru = In(sub, "u");
    CInstWirelessIn* rV = In(sub, "v");

    std::vector<CModuleRef> fed;
    // The result goes transmitter by transmitter: T gives rA, X's inner one gives ru, and V gives
    // rV, then rv, because M comes before rv in the root.
    CModuleRef::CollectFedReceivers(CModuleRef(m), {CModuleRef(t), CModuleRef(x), CModuleRef(v)}, fed);
    // In M's tree: what T (a local transmitter) and X's upward transmitter
    // feed; around M, in the root's tree (M's included): what V feeds.
    EXPECT_EQ(fed, Handles({rA, ru, rV, rv}));

    fed.clear();
    // Only V counts for M here. T is local, and the "u" transmitter lies one module deeper in X,
    // so rA and ru are missing.
    CModuleRef::CollectFedReceivers(CModuleRef(root.get()), {CModuleRef(m)}, fed);
    EXPECT_EQ(fed, Handles({rV, rv})) << "a module of the set stands for its upward transmitters";
    fed.clear();
    CModuleRef::CollectFedReceivers(CModuleRef(), {CModuleRef(t)}, fed);
    EXPECT_TRUE(fed.empty()) << "no module";
}

TEST_F(ModuleRefWirelessTest, PropertiesTransmittersDropAndFindTheirReceivers)
{
    CInstCustom* m = Module(root.get());
    CInstWirelessOut* properties = Out(m, "Properties", ctView);
    // A second ctView pair on another channel, there to show that the unlinking goes by label and
    // not by type.
    CInstWirelessOut* other = Out(m, "Panel", ctView);
    CInstCustom* panel = Module(m);
    CInstWirelessIn* shown = In(panel, "Properties", ctView);
    CInstWirelessIn* kept = In(panel, "Panel", ctView);
    root->RefreshWirelessOuts();
    ASSERT_EQ(ReceiversOf(properties), (InstList{shown}));

    const CModuleRef module(m);
    module.UnlinkPropertiesTransmitters();
    EXPECT_TRUE(ReceiversOf(properties).empty());
    EXPECT_TRUE(TransmittersOf(shown).empty());
    EXPECT_EQ(ReceiversOf(other), (InstList{kept})) << "only the \"Properties\" channel";
    module.RelinkPropertiesTransmitters();
    EXPECT_EQ(ReceiversOf(properties), (InstList{shown}));

    // Unlinked again so that RefreshAfterDrop has a pairing to restore; otherwise the check below
    // would hold without it.
    module.UnlinkPropertiesTransmitters();
    module.RefreshAfterDrop();
    EXPECT_EQ(TransmittersOf(shown), (InstList{properties}));
}

} // namespace
