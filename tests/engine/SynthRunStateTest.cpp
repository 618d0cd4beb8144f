/*
 * Checks the engine's run state and the DLL cache, for the most part without a whole engine.
 * Trigger limits and deferred items are tested on a run state built directly, while playing
 * components use the fixture's engine because their events go through its scheduler. The cache
 * tests work on a real shared library, loaded from a file or from memory. The run mode is shared
 * by the whole process, so the test that changes it puts it back.
 */
#include "SynthFakes.h"

#include "engine/DllCache.h"
#include "model/FeedbackLimits.h"
#include "model/RunMode.h"
#include "model/TimedEventBase.h"
#include "platform/File.h"

#include <cstdio>
#include <filesystem>

// Only 1 gives the limits 1000 and 10; the other values, 1000 included, give 20 and 1. The limits
// are read through a free function and not from the state, so the constructor must already have
// set them. Each row then switches to the other set to show that a later change takes effect too.
TEST(SynthRunState, TriggerLimitModeOneSelectsTheHighLinkLimits)
{
    struct Row {
        int mode;
        int limit;
        int extra;
    };
    for (const Row& row : {Row{1, 1000, 10}, Row{0, 20, 1}, Row{2, 20, 1}, Row{1000, 20, 1}}) {
        CSynthRunState state(row.mode);
        EXPECT_EQ(GetFeedbackLimits().limit, row.limit) << row.mode;
        EXPECT_EQ(GetFeedbackLimits().extra, row.extra) << row.mode;
        state.SetTriggerLimitMode(row.mode == 1 ? 0 : 1);
        EXPECT_EQ(GetFeedbackLimits().limit, row.mode == 1 ? 20 : 1000);
    }
}

namespace {

// Tags an event with 2 for playing and 0 for stopped, and turns the index back into a bool on
// delivery, so delivered lists the values in the order they arrived.
struct PlayingComponent : IHostPlayingComponent, ITimedEventTarget {
    explicit PlayingComponent(CSynth* s) : synth(s) {}
    CSynth* synth;
    int pending = 0;
    int resets = 0;
    std::vector<bool> delivered;
    void RaisePlayingPending() override { ++pending; }
    void ResetAfterStop() override { ++resets; }
    CSynth* GetPlayingSynth() override { return synth; }
    std::unique_ptr<CTimedEventBase> MakePlayingEvent(bool playing, double time) override
    {
        auto event = std::make_unique<CTimedEventBase>(this, time);
        event->m_index = playing ? 2 : 0;
        return event;
    }
    void T_Event(CTimedEventBase* event, short index) override
    {
        EXPECT_EQ(event->m_index, index);
        delivered.push_back(index == 2);
    }
};

} // namespace

// Adding a twice counts once, and so does setting playing to true twice: that leaves 2 events, one
// each for a and b. Stopping queues a second round, and the one block delivers both rounds in
// order, true before false.
TEST_F(SynthTest, APlayingChangeQueuesOneValueEventPerHostPlayingComponent)
{
    PlayingComponent a(&synth), b(&synth), orphan(nullptr);
    CSynthRunState& state = synth.GetRunState();
    state.AddPlayingComponent(&a);
    state.AddPlayingComponent(&b);
    state.AddPlayingComponent(&a);
    state.AddPlayingComponent(&orphan);

    state.SetPlaying(true);
    state.SetPlaying(true);
    EXPECT_EQ(synth.GetScheduler().EngineEventCount(), 2u);
    EXPECT_EQ(orphan.pending, 1); // pending raised, no event without an engine
    state.SetPlaying(false);
    synth.GetScheduler().RunVstBlock(nullptr, 0, 1, true);
    EXPECT_EQ(a.delivered, (std::vector<bool>{true, false}));
    EXPECT_EQ(b.delivered, (std::vector<bool>{true, false}));

    // b is taken off between the two resets and so gets one, while a gets two. If a were listed
    // twice, it would get four.
    state.ResetPlayingComponents();
    state.RemovePlayingComponent(&b);
    state.ResetPlayingComponents();
    EXPECT_EQ(a.resets, 2);
    EXPECT_EQ(b.resets, 1);
}

namespace {

// Answers true on poll number trueAt, which ends its polling. The count goes up before the
// comparison, so a trueAt of 0 never matches and the item stays in the list.
struct CountingItem : ITimerCallback {
    CountingItem(int answerTrueAt, std::function<void()> whilePolled = {})
        : trueAt(answerTrueAt), during(std::move(whilePolled))
    {}
    int trueAt;
    std::function<void()> during;
    int polls = 0;
    bool OnTimer() override
    {
        ++polls;
        if (during)
            during();
        return polls == trueAt;
    }
};

} // namespace

// Null is refused. Over five rounds one item answers true on its first poll and the other on its
// third; each is then dropped, without costing the other a turn.
TEST(SynthRunState, DeferredItemsArePolledUntilTheyAnswerTrue)
{
    CSynthRunState state(0);
    CountingItem third(3), first(1);
    EXPECT_FALSE(state.AddDeferredItem(nullptr));
    EXPECT_TRUE(state.AddDeferredItem(&third));
    EXPECT_TRUE(state.AddDeferredItem(&first));
    for (int i = 0; i < 5; ++i)
        state.PollDeferredItems();
    EXPECT_EQ(third.polls, 3);
    EXPECT_EQ(first.polls, 1);
    EXPECT_EQ(state.DeferredItemCount(), 0u);
}

// The changer is polled first and alters the list during the walk. The item it removes is no
// longer reached, and the one it adds waits for the next walk. The changer itself answers true and
// leaves, so one item remains.
TEST(SynthRunState, APollMayAddAndRemoveItems)
{
    CSynthRunState state(0);
    CountingItem later(0), removed(0);
    CountingItem changer(1, [&] {
        state.AddDeferredItem(&later);
        state.RemoveDeferredItem(&removed);
    });
    state.AddDeferredItem(&changer);
    state.AddDeferredItem(&removed);
    state.PollDeferredItems();
    EXPECT_EQ(removed.polls, 0);
    EXPECT_EQ(later.polls, 0); // added during the walk: polled from the next one
    state.PollDeferredItems();
    EXPECT_EQ(later.polls, 1);
    EXPECT_EQ(state.DeferredItemCount(), 1u);
}

// ---- DLL cache ---------------------------------------------------------------------

namespace {

std::string FixturePath(const char* name)
{
    return std::string(QM_BINARY_DIR) + "/fixtures/lib" + name + ".so";
}

} // namespace

TEST(DllCache, ACachedLibraryIsNeverLoadedAgain)
{
    // A copy that goes away after the first load: only the cache can still
    // answer for it.
    const std::string copy = testing::TempDir() + "dllcache_copy.so";
    // Without the overwrite option, a copy left behind by an earlier run would make copy_file
    // fail.
    std::filesystem::copy_file(FixturePath("memory_image"), copy, std::filesystem::copy_options::overwrite_existing);
    CDllCache cache;
    bool loaded = false;
    using Function = int (*)(int);
    auto fooBar = reinterpret_cast<Function>(cache.GetProc(copy.c_str(), "FooBar", loaded));
    ASSERT_TRUE(loaded);
    ASSERT_NE(fooBar, nullptr);
    EXPECT_EQ(fooBar(2), 7);
    std::filesystem::remove(copy);

    // Set back to false so that the true below comes from the cache. The flag speaks of the
    // library, not the function: an unknown name in a cached library gives null with the flag
    // true.
    loaded = false;
    EXPECT_EQ(reinterpret_cast<Function>(cache.GetProc(copy.c_str(), "FooBar", loaded)), fooBar);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(cache.GetProc(copy.c_str(), "NoSuchFunction", loaded), nullptr);
    EXPECT_TRUE(loaded);

    EXPECT_EQ(cache.GetProc((copy + ".missing").c_str(), "FooBar", loaded), nullptr);
    EXPECT_FALSE(loaded);
}

// Unload leaves the cache alone in run mode 2 and drops the library in run mode 0.
TEST(DllCache, UnloadForgetsTheLibraryInTheEditorOnly)
{
    const int mode = GetRunMode();
    const CString path = FixturePath("memory_image").c_str();
    bool loaded = false;
    CDllCache cache;
    cache.GetProc(path, "FooBar", loaded);
    SetRunMode(2);
    cache.Unload(path, nullptr);
    EXPECT_TRUE(cache.Contains(path));
    SetRunMode(0);
    cache.Unload(path, nullptr);
    EXPECT_FALSE(cache.Contains(path));
    SetRunMode(mode);
}

TEST(DllCache, LibrariesFromMemoryAnswerWhatTheLoaderCannot)
{
    CFile file;
    const std::string path = FixturePath("memory_image");
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
    std::vector<BYTE> image(static_cast<std::size_t>(file.GetLength()));
    file.Read(image.data(), static_cast<UINT>(image.size()));
    file.Close();
    HMEMORYMODULE module = MemoryLoadLibrary(image.data(), image.size());
    ASSERT_NE(module, nullptr);

    CDllCache cache;
    // The name serves as the key of the lookup; the address must be the one the memory loader
    // itself gives for the module.
    cache.AddMemoryModule("embedded.dll", module);
    bool loaded = false;
    void* address = cache.GetProc("embedded.dll", "FooBar", loaded);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(address, MemoryGetProcAddress(module, "FooBar"));
    // The test frees the module itself, after the last lookup that needs it.
    MemoryFreeLibrary(module);
}

// CanLoadDll needs both the library and the function: an existing library that lacks the name
// fails just like a missing file.
TEST(DllCache, FileAndLoadChecks)
{
    const CString path = FixturePath("memory_image").c_str();
    EXPECT_TRUE(DllFileExists(path));
    EXPECT_FALSE(DllFileExists("/no/such/library.so"));
    EXPECT_TRUE(CanLoadDll(path, "FooBar"));
    EXPECT_FALSE(CanLoadDll(path, "Missing"));
    EXPECT_FALSE(CanLoadDll("/no/such/library.so", "FooBar"));
}
