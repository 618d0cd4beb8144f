// The device component bases: a stub device inside a module is closed when
// the module is deleted and stays closed when the deletion is undone; a
// polled device keeps ticking while it is out of the schematic; events
// posted to a component that is gone are dropped; a device built without a
// module is neither ticked nor on any module's list.

#include "../../engine/GuiLoopFixture.h"
#include "../data/adaptive/AdaptiveFixture.h"
#include "components/hardware/InstIOComponentBases.h"
#include "engine/Synth.h"
#include "engine/SyncEventQueue.h"
#include "model/RunMode.h"
#include "tests/support/ScopedRunMode.h"

#include <algorithm>
#include <thread>

namespace {

using namespace qmtest;

// Type ids the type table leaves empty: the two stub devices, each with a
// Trigger input that opens the device and a Trigger output.
constexpr short kEventDeviceType = 963;
constexpr short kPolledDeviceType = 964;

// What the stubs did, kept where a test can read it after they are gone.
struct DeviceLog {
    int opens = 0;
    int closes = 0;
    int ticksWhileOpen = 0;
    int ticks = 0;
    int events = 0;
};

class CStubEventDevice : public CInstIOComponentBase {
public:
    CStubEventDevice(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
        : CInstIOComponentBase(typeId, engine, parent, x, y)
    {}
    ~CStubEventDevice() override { Close(); }
    void L2R_TriggerId(int, short) override { Open(); }
    void OnRemoved() override { Close(); }
    void HandleSyncEvent(SyncEvent*) override { ++log->events; }

    void Open()
    {
        if (!open)
            ++log->opens;
        open = true;
    }
    void Close()
    {
        if (open)
            ++log->closes;
        open = false;
    }

    bool open = false;
    DeviceLog* log = nullptr; // the test's
};

class CStubPolledDevice : public CInstIOComponentTickerBase {
public:
    CStubPolledDevice(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
        : CInstIOComponentTickerBase(typeId, engine, parent, x, y)
    {}
    void L2R_TriggerId(int, short) override { open = true; }
    void OnRemoved() override { open = false; }
    void OnTick() override
    {
        ++log->ticks;
        if (open)
            ++log->ticksWhileOpen;
    }

    bool open = false;
    DeviceLog* log = nullptr;
};

void EnsureStubSymbols()
{
    static const bool built = [] {
        for (short typeId : {kEventDeviceType, kPolledDeviceType}) {
            CPrimitiveSymbol& symbol = CreatePrimitiveSymbol(typeId);
            symbol.SetGeometry(-1.0f, 0.0f, 6.0f, 2.0f);
            symbol.AddInputPin(1, ctTrigger, "Open");
            symbol.AddOutputPin(1, ctTrigger, "Out");
        }
        RegisterComponentCreator(kEventDeviceType, CreateComponentOf<CStubEventDevice>);
        RegisterComponentCreator(kPolledDeviceType, CreateComponentOf<CStubPolledDevice>);
        return true;
    }();
    (void)built;
}

class IOBasesTest : public GuiLoopFixture {
protected:
    IOBasesTest()
    {
        EnsureFixtureSymbols();
        EnsureStubSymbols();
        module = dynamic_cast<CInstCustom*>(root->GetContents().AddComponent(
            std::make_unique<CInstCustom>(CInstCustom::kTypeId, &synth, root, 10, 10)));
    }
    template <class T>
    T* AddTo(CInstCustom* into, short typeId)
    {
        auto* added = dynamic_cast<T*>(into->GetContents().AddComponent(into->CreateComponent(typeId, &synth, 0, 0)));
        added->log = &log;
        return added;
    }
    bool IsListed(CInstCustom* in, CInst* component)
    {
        const auto& children = in->GetRegisteredChildren();
        return std::find(children.begin(), children.end(), component) != children.end();
    }

    qmtest::ScopedRunMode editor{0};
    CManualClock engineClock{0};
    CSynth synth{nullptr, engineClock};
    CInstCustom* root = synth.GetRootModule();
    CInstCustom* module = nullptr;
    DeviceLog log;
};

TEST_F(IOBasesTest, DeletingAModuleClosesItsDeviceAndUndoLeavesItClosed)
{
    auto* device = AddTo<CStubEventDevice>(module, kEventDeviceType);
    auto* source = module->GetContents().AddComponent(module->CreateComponent(kSourceType, &synth, 0, 0));
    source->GetOutput(0)->SetType(ctTrigger);
    module->CreateLink(source, device, 0, 0);
    EXPECT_TRUE(device->IsHardwareIO());
    EXPECT_FALSE(device->IsComPort());
    EXPECT_TRUE(IsListed(module, device));

    device->L2R_TriggerId(synth.NewRunTimeId(), 0);
    ASSERT_TRUE(device->open);

    module->DetachRemoveAndUnregister(); // deleted, kept for undo
    EXPECT_FALSE(device->open);
    EXPECT_EQ(log.closes, 1);
    module->AttachInsertAndRegister(); // undone
    EXPECT_FALSE(device->open) << "nothing reopens until the open input fires";
    EXPECT_EQ(log.opens, 1);
    EXPECT_EQ(device->GetInput(0)->GetLinkCount(), 1) << "the links are back";
    EXPECT_TRUE(IsListed(module, device));
    device->L2R_TriggerId(synth.NewRunTimeId(), 0);
    EXPECT_TRUE(device->open);

    // Removed on its own, the device leaves its module's list and closes.
    device->DetachLinks();
    EXPECT_FALSE(device->open);
    EXPECT_FALSE(IsListed(module, device));
    device->AttachLinks();
    EXPECT_TRUE(IsListed(module, device));
}

TEST_F(IOBasesTest, APolledDeviceTicksWhileOutOfTheSchematicButShowsNoActivity)
{
    auto* device = AddTo<CStubPolledDevice>(module, kPolledDeviceType);
    EXPECT_TRUE(device->IsHardwareIO());
    EXPECT_TRUE(IsListed(module, device));
    device->L2R_TriggerId(synth.NewRunTimeId(), 0);
    Step(10);
    EXPECT_EQ(log.ticks, 1);
    EXPECT_EQ(log.ticksWhileOpen, 1);

    module->DetachRemoveAndUnregister();
    EXPECT_FALSE(device->open);
    Step(10);
    Step(10);
    EXPECT_EQ(log.ticks, 3) << "still ticking while kept for undo";
    EXPECT_EQ(log.ticksWhileOpen, 1);
    module->AttachInsertAndRegister();
    Step(10);
    EXPECT_EQ(log.ticks, 4);
    EXPECT_EQ(log.ticksWhileOpen, 1);

    // The close notification stops the ticks.
    device->OnAboutToClose();
    Step(10);
    EXPECT_EQ(log.ticks, 4);
}

TEST_F(IOBasesTest, EventsReachALiveDeviceAndAreDroppedForOneThatIsGone)
{
    auto* device = AddTo<CStubEventDevice>(module, kEventDeviceType);
    std::thread([device] { device->PostSyncEvent(std::make_unique<SyncEventBool>(true, 0)); }).join();
    DrainSyncEvents();
    EXPECT_EQ(log.events, 1);

    std::thread([device] { device->PostSyncEvent(std::make_unique<SyncEventBool>(true, 0)); }).join();
    std::unique_ptr<CInst> gone = module->GetContents().RemoveComponent(device);
    gone.reset();
    EXPECT_FALSE(IsListed(module, device)) << "a destroyed device leaves its module's list";
    DrainSyncEvents();
    EXPECT_EQ(log.events, 1);
}

TEST_F(IOBasesTest, ADeviceBuiltWithoutAModuleIsNotTickedNorListed)
{
    CStubPolledDevice loose(kPolledDeviceType, &synth, nullptr, 0, 0);
    loose.log = &log;
    Step(10);
    Step(10);
    EXPECT_EQ(log.ticks, 0);
    for (CInstCustom* anywhere : {root, module})
        EXPECT_FALSE(IsListed(anywhere, &loose));
}

} // namespace
