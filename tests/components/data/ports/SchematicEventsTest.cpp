// The schematic-event components: after load, after duplicate and about to
// close, over the engine's listener lists.

#include "components/data/ports/InstSchematicEvents.h"
#include "engine/Synth.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "model/symbols/PrimitiveSymbol.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Checks three components that turn engine events into triggers: one through the after-load
// listener list, one on initialising and one when the schematic is about to close. A probe linked
// to their pins records the ids it receives and, linked the other way, answers the Boolean that
// asks for a hold. Attaching and detaching links moves the listening components on and off the
// synth's lists, which the tests inspect directly.
constexpr short kProbeType = 963; // one Boolean output, one Trigger input

class CProbe : public CInst {
public:
    using CInst::CInst;
    bool R2L_GetBoolean(int, short) override { return hold; }
    void L2R_TriggerId(int id, short) override { ids.push_back(id); }
    bool hold = false;
    std::vector<int> ids;
};

class SchematicEventsTest : public ::testing::Test {
protected:
    SchematicEventsTest()
    {
        // Symbols outlive a single test while the fixture is constructed for each one, so the
        // static makes the geometry and pins be set up once per run instead of being added again.
        static const bool built = [] {
            CPrimitiveSymbol& probe = CreatePrimitiveSymbol(kProbeType);
            probe.SetGeometry(-1.0f, 0.0f, 6.0f, 2.0f);
            probe.AddInputPin(0, ctTrigger, "in");
            probe.AddOutputPin(0, ctBoolean, "out");
            return true;
        }();
        (void)built;
        probe = Add(std::make_unique<CProbe>(kProbeType, &synth, root.get(), 30, 4));
    }
    template <class T>
    T* Add(std::unique_ptr<T> component)
    {
        // Taken before the move, which leaves the unique_ptr empty; the root module owns the
        // component from then on.
        T* raw = component.get();
        root->GetContents().AddComponent(std::move(component));
        return raw;
    }
    template <class T>
    T* Make()
    {
        return Add(std::make_unique<T>(T::kTypeId, &synth, root.get(), 4, 4));
    }
    template <class L>
    bool Listed(L* listener)
    {
        const auto& items = synth.GetListeners<L>().Items();
        // Exactly one entry, so a listener registered twice fails as well as a missing one.
        return std::count(items.begin(), items.end(), listener) == 1;
    }

    // Declared before the root module and so destroyed after it: the components still have their
    // engine while they go.
    CSynth synth;
    std::unique_ptr<CInstCustom> root = std::make_unique<CInstCustom>(CInstCustom::kTypeId, &synth, nullptr, 0, 0);
    CProbe* probe = nullptr;
};

TEST_F(SchematicEventsTest, AfterLoadFiresOncePerLoadWhileAttached)
{
    auto* afterLoad = Make<CInstAfterLoad>();
    ASSERT_NE(root->CreateLink(afterLoad, probe, 0, 0), nullptr);
    EXPECT_TRUE(Listed<IAfterLoadListener>(afterLoad));
    synth.NotifyAfterLoad();
    EXPECT_EQ(probe->ids.size(), 1u);

    afterLoad->DetachLinks();
    EXPECT_FALSE(Listed<IAfterLoadListener>(afterLoad));
    synth.NotifyAfterLoad();
    EXPECT_EQ(probe->ids.size(), 1u);
    afterLoad->AttachLinks();
    // Attaching has already put it on the list; registering again must not add a second entry.
    afterLoad->Register();
    EXPECT_TRUE(Listed<IAfterLoadListener>(afterLoad));
    // Read before the clear, to show below that a second load fires under a new id.
    const int before = probe->ids.back();
    probe->ids.clear(); // the re-attached link's own re-read
    synth.NotifyAfterLoad();
    ASSERT_EQ(probe->ids.size(), 1u);
    EXPECT_NE(probe->ids[0], before);

    // Removal must also clear the list, or the next load would notify a component that is no
    // longer in the module.
    root->GetContents().RemoveComponent(afterLoad);
    EXPECT_TRUE(synth.GetListeners<IAfterLoadListener>().Items().empty());
}

TEST_F(SchematicEventsTest, AfterDuplicateFiresWhenInitialised)
{
    auto* duplicate = Make<CInstAfterDuplicate>();
    ASSERT_NE(root->CreateLink(duplicate, probe, 0, 0), nullptr);
    // Making the link alone fires nothing; the trigger waits for Initialise.
    EXPECT_TRUE(probe->ids.empty());
    duplicate->Initialise();
    EXPECT_EQ(probe->ids.size(), 1u);
}

TEST_F(SchematicEventsTest, AboutToCloseHoldsUntilDone)
{
    auto* close = Make<CInstAboutToClose>();
    // The probe feeds the hold input, and a second probe watches the output.
    ASSERT_NE(root->CreateLink(probe, close, 0, 0), nullptr);
    auto* watcher = Add(std::make_unique<CProbe>(kProbeType, &synth, root.get(), 40, 4));
    ASSERT_NE(root->CreateLink(close, watcher, 0, 0), nullptr);
    EXPECT_TRUE(Listed<IAboutToCloseListener>(close));

    close->OnAboutToClose();
    EXPECT_FALSE(close->IsBusy());
    // The output fires even when no hold is asked for.
    EXPECT_EQ(watcher->ids.size(), 1u);

    probe->hold = true;
    close->OnAboutToClose();
    EXPECT_TRUE(close->IsBusy());
    // Input 0 is the hold input; a trigger there leaves the component busy.
    close->L2R_TriggerId(synth.NewRunTimeId(), 0);
    EXPECT_TRUE(close->IsBusy()) << "only the done input ends the hold";
    close->L2R_TriggerId(synth.NewRunTimeId(), 1);
    EXPECT_FALSE(close->IsBusy());
    // Two closings, two triggers: neither the hold input nor the done input adds one.
    EXPECT_EQ(watcher->ids.size(), 2u);

    close->DetachLinks();
    EXPECT_FALSE(Listed<IAboutToCloseListener>(close));
    close->AttachLinks();
    EXPECT_TRUE(Listed<IAboutToCloseListener>(close));
}

} // namespace
