// The engine as the component model sees it: components under a real
// CSynth's root module reach the engine's state through IModelEngine.

#include "SynthFakes.h"
#include "../support/DrawnIds.h"

#include "model/InstCustom.h"
#include "model/ModuleContents.h"
#include "platform/Time.h"
#include "sound/EngineMutex.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr short kPlainType = 9999; // no symbol, no connectors

// Adds modules and plain components below a given module. Each is constructed with the engine and
// its parent; AddComponent takes over the unique_ptr and returns a plain pointer, which the test
// must not delete.
class SynthModelEngineTest : public SynthTest {
protected:
    CInstCustom* AddModule(CInstCustom* into)
    {
        return static_cast<CInstCustom*>(
            into->GetContents().AddComponent(std::make_unique<CInstCustom>(CInstCustom::kTypeId, &synth, into, 0, 0)));
    }
    CInst* AddPlain(CInstCustom* into)
    {
        return into->GetContents().AddComponent(std::make_unique<CInst>(kPlainType, &synth, into, 0, 0));
    }
};

} // namespace

// The component sits two levels down, in a module inside the root, so the answers must hold for
// nested components and not just for the root's own.
TEST_F(SynthModelEngineTest, ComponentsReachTheEngineThroughTheirRootModule)
{
    CInstCustom* root = synth.GetRootModule();
    CInstCustom* inner = AddModule(root);
    CInst* deep = AddPlain(inner);
    IModelEngine* engine = deep->GetEngine();
    // Compared after the cast because a base's address may differ from that of the whole object.
    // SynthOf goes the other way and turns null into null.
    ASSERT_EQ(engine, static_cast<IModelEngine*>(&synth));
    EXPECT_EQ(SynthOf(engine), &synth);
    EXPECT_EQ(SynthOf(nullptr), nullptr);
    EXPECT_EQ(engine->GetRootModule(), root);

    EXPECT_FALSE(deep->IsInViewedModule());
    synth.SetViewedModule(inner);
    EXPECT_TRUE(deep->IsInViewedModule());
    synth.SetViewedModule(root);

    EXPECT_FALSE(deep->IsEngineClosing());
    synth.SetClosing(true);
    EXPECT_TRUE(deep->IsEngineClosing());
    synth.SetClosing(false);

    // Ids come from the engine's counter, which is also the compile generation.
    const int id = deep->NewTriggerId();
    EXPECT_EQ(synth.GetRunTimeIdCounter(), id);
    EXPECT_EQ(engine->NewRunTimeId(), id + 1);

    // Loading is on just for the one call. The component stays queued after loading ends, until
    // the queue is cleared.
    synth.SetLoading(true);
    deep->QueueForInit();
    synth.SetLoading(false);
    EXPECT_EQ(synth.GetInitQueue(), std::vector<CInst*>{deep});
    synth.ClearInitQueue();
}

// Only 1 selects High; 2 and 1000 count as Normal, just like 0. AssignNewId takes the id by
// reference: Normal mode replaces the 5, High mode leaves it as it is.
TEST_F(SynthModelEngineTest, TheTriggerLimitSettingDecidesTheMode)
{
    CInst* component = AddPlain(synth.GetRootModule());
    struct Row {
        int setting;
        TriggerLimitMode mode;
    };
    for (const Row row : {Row{0, TriggerLimitMode::Normal}, Row{1, TriggerLimitMode::High},
                          Row{1000, TriggerLimitMode::Normal}, Row{2, TriggerLimitMode::Normal}}) {
        synth.SetTriggerLimitMode(row.setting);
        EXPECT_EQ(synth.GetTriggerLimitMode(), row.mode) << row.setting;
        int id = 5;
        component->AssignNewId(id);
        EXPECT_EQ(id == 5, row.mode == TriggerLimitMode::High) << row.setting;
        EXPECT_EQ(component->IsTriggerLimitModeNormal(), row.mode == TriggerLimitMode::Normal) << row.setting;
    }
    synth.SetTriggerLimitMode(0);
}

TEST_F(SynthModelEngineTest, TheAudioLockIsTheEngineMutex)
{
    IModelEngine& engine = synth;
    std::atomic<bool> entered{false};
    // Declared outside the block so that it can be joined after the lock is released. Joining
    // inside would deadlock, as the thread is waiting for that very lock.
    std::thread other;
    {
        CAudioLock lock(&engine);
        other = std::thread([&] {
            CEngineLock blocked; // waits until the model lets the audio side go
            entered = true;
        });
        // Up to 20 waits of 5 ms, about 100 ms in all, in which the thread would get through if
        // the two locks weren't the same.
        for (int i = 0; i < 20 && !entered; ++i)
            Sleep(5);
        EXPECT_FALSE(entered.load());
    }
    other.join();
    EXPECT_TRUE(entered.load());
}

// Ids are drawn by the GUI, audio and device threads at once: none may repeat.
TEST_F(SynthModelEngineTest, IdsStayUniqueAcrossThreads)
{
    CInst* component = AddPlain(synth.GetRootModule());
    constexpr int kThreads = 4, kIds = 20000;
    const std::vector<int> all = qmtest::DrawIdsOnThreads(kThreads, kIds, [&] { return component->NewTriggerId(); });
    // adjacent_find compares neighbours only, so this relies on the ids being returned in sorted
    // order.
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    // 4 threads draw 20000 ids each, 80000 in all. Without gaps, the last minus the first is
    // 79999.
    EXPECT_EQ(all.back() - all.front(), kThreads * kIds - 1);
}
