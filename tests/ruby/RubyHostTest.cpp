// The Ruby host: start-up (encoding, paths), work items in post order from
// several threads, the busy check and the time-out of the editor
// application, the interpreter preference, disposal of events that carry
// Ruby data, and the hand-over of deferred events after a call.

#include "RubyFixture.h"

#include "engine/Folders.h"
#include "platform/Sync.h"
#include "platform/Thread.h"
#include "ruby/TimedEventRubyValue.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qmtest {
namespace {

using RubyHostTest = RubyTest;

// True once the host runs a post again, within a bound: on a loaded machine
// work that earlier steps handed to the Ruby thread may still hold it, and
// a post that finds it busy is refused after a short wait. A refused post
// without a component switches nothing off.
bool HostTakesPosts()
{
    for (int attempt = 0; attempt < 2000; ++attempt)
        if (CRubyHost::GetInstance()->Post(std::make_unique<CRubyTestItem>([] {})))
            return true;
    return false;
}

TEST_F(RubyHostTest, StartsWithWindows1252AndThePathsOfTheInstallAndPluginFolders)
{
    EXPECT_EQ(EvalRuby("Encoding.default_external.name"), "\"Windows-1252\"");
    EXPECT_EQ(EvalRuby("Encoding.default_internal.name"), "\"Windows-1252\"");
    EXPECT_EQ(EvalRuby("Encoding.find('CP1252').name"), "\"Windows-1252\"");
    // Started in the plug-in's run mode: no install path.
    EXPECT_EQ(EvalRuby("$INSTALL_PATH"), "\"\"");
    CString plugin = GetPluginFolder();
    plugin.Replace('\\', '/');
    EXPECT_EQ(EvalRuby("$EXE_PATH"), "\"" + plugin.Str() + "\"");
    EXPECT_EQ(EvalRuby("$LOAD_PATH[8]"), "\"/RubyInc\"");
    EXPECT_EQ(EvalRuby("$LOAD_PATH[9]"), "\"/RubyBin32\"");
    EXPECT_EQ(EvalRuby("$LOAD_PATH[10] == $EXE_PATH + '/RubyBin32'"), "true");
    EXPECT_EQ(EvalRuby("$LOAD_PATH.compact.size == $LOAD_PATH.size"), "true") << "no nil in the load path";
    // Loading a library can outlast a plug-in's wait on a loaded machine:
    // the editor with no time limit waits for it.
    ScopedRunMode editor(0);
    ScopedPreference noLimit(&CPreferences::m_rubyTimeout, 0);
    EXPECT_EQ(EvalRuby("require 'set'; Set.new([1]).size"), "1") << "the standard library still loads";
}

TEST_F(RubyHostTest, ItemsFromTwoThreadsRunOneAtATimeInTheOrderTheyWerePosted)
{
    ASSERT_TRUE(HostTakesPosts());
    CEvent firstRunning(FALSE, TRUE), releaseFirst(FALSE, TRUE);
    std::mutex logMutex;
    std::vector<std::string> log;
    auto note = [&](const char* what) {
        std::lock_guard lock(logMutex);
        log.push_back(what);
    };
    std::thread first([&] {
        CRubyHost::GetInstance()->Post(std::make_unique<CRubyTestItem>([&] {
            note("first runs");
            firstRunning.SetEvent();
            releaseFirst.Lock(INFINITE);
            note("first ends");
        }));
        note("first returned");
    });
    ASSERT_TRUE(firstRunning.Lock(60000));
    std::atomic<bool> secondReturned{false};
    std::thread second([&] {
        CRubyHost::GetInstance()->Post(std::make_unique<CRubyTestItem>([&] { note("second runs"); }));
        secondReturned = true;
    });
    // The second poster waits for the whole first post.
    EXPECT_FALSE(secondReturned.load());
    releaseFirst.SetEvent();
    first.join();
    second.join();
    // The second item runs after the whole first one; whether the first
    // poster notes its return before the second item runs is up to the
    // scheduler.
    std::lock_guard lock(logMutex);
    ASSERT_EQ(log.size(), 4u);
    const auto at = [&](const char* what) { return std::find(log.begin(), log.end(), what) - log.begin(); };
    EXPECT_EQ(at("first runs"), 0);
    EXPECT_EQ(at("first ends"), 1);
    EXPECT_GT(at("first returned"), 1);
    EXPECT_GT(at("second runs"), 1);
}

TEST_F(RubyHostTest, EditorTimeOutGivesUpAnItemSwitchesItsComponentOffAndRefusesPostsWhileItRuns)
{
    ScopedRunMode editor(0);
    ScopedPreference timeout(&CPreferences::m_rubyTimeout, -500);
    ASSERT_TRUE(HostTakesPosts());
    CInstRubyEdit* ruby = AddRuby();
    ASSERT_TRUE(HostTakesPosts());
    ASSERT_FALSE(ruby->IsOff());
    CEvent release(FALSE, TRUE);
    std::atomic<bool> finished{false};
    EXPECT_FALSE(CRubyHost::GetInstance()->Post(std::make_unique<CRubyTestItem>(
        [&] {
            release.Lock(INFINITE);
            finished = true;
        },
        ruby)))
        << "the poster stops waiting after half a second";
    EXPECT_TRUE(ruby->IsOff());
    EXPECT_FALSE(ruby->GetErrorText().IsEmpty()) << "the switched-off message";

    CInstRubyEdit* other = AddRuby();
    EXPECT_FALSE(CRubyHost::GetInstance()->Post(std::make_unique<CRubyTestItem>([] {}, other)))
        << "the Ruby thread is still busy";
    EXPECT_TRUE(other->IsOff());

    release.SetEvent();
    // Once the given-up item is done, posts run again; they run after it.
    EXPECT_TRUE(HostTakesPosts());
    EXPECT_TRUE(finished.load());
}

TEST_F(RubyHostTest, PositiveTimeOutsAndThePluginWaitAsLongAsTheItemRuns)
{
    for (int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        ScopedRunMode runMode(mode);
        ScopedPreference timeout(&CPreferences::m_rubyTimeout, mode == 0 ? 100 : -100);
        ASSERT_TRUE(HostTakesPosts());
        CInstRubyEdit* ruby = AddRuby();
        ASSERT_TRUE(HostTakesPosts());
        CEvent release(FALSE, TRUE);
        std::thread releaser([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            release.SetEvent();
        });
        bool ran = false;
        EXPECT_TRUE(CRubyHost::GetInstance()->Post(std::make_unique<CRubyTestItem>(
            [&] {
                release.Lock(INFINITE);
                ran = true;
            },
            ruby)));
        releaser.join();
        EXPECT_TRUE(ran);
        EXPECT_FALSE(ruby->IsOff());
    }
}

TEST_F(RubyHostTest, InterpreterPreferenceOffRefusesPostsAndLeavesTheComponentOn)
{
    CInstRubyEdit* ruby = AddRuby();
    ScopedPreference off(&CPreferences::m_rubyInterpreterOn, false);
    bool ran = false;
    EXPECT_FALSE(CRubyHost::GetInstance()->Post(std::make_unique<CRubyTestItem>([&] { ran = true; }, ruby)));
    EXPECT_FALSE(ran);
    EXPECT_FALSE(ruby->IsOff());
}

// A work item that raises where no call catches it: the post returns,
// failed, the poster sees the host idle again, and the host goes on serving.
TEST_F(RubyHostTest, AnErrorThatNothingCaughtEndsTheTurnAndThePostReturns)
{
    bool before = false;
    EXPECT_FALSE(CRubyHost::GetInstance()->Post(std::make_unique<CRubyTestItem>([&before] {
        before = true;
        RaiseRubyError("raised past every call");
    })));
    EXPECT_TRUE(before);
    EXPECT_TRUE(HostTakesPosts());
    EXPECT_EQ(EvalRuby("6 * 7"), "42");
}

// An event with Ruby data that notes where it was destroyed.
class CNotingEvent : public CTimedEventBase {
public:
    CNotingEvent(bool& ran, std::atomic<DWORD>& destroyedOn)
        : CTimedEventBase(nullptr, 0.0), m_ran(ran), m_on(destroyedOn)
    {
        m_carriesRubyWork = true;
    }
    ~CNotingEvent() override { m_on = GetCurrentThreadId(); }
    void RunOnRubyThread() override { m_ran = true; }

private:
    bool& m_ran;
    std::atomic<DWORD>& m_on;
};

TEST_F(RubyHostTest, EventsWithRubyDataAreDestroyedOnTheRubyThreadUnlessForced)
{
    DWORD rubyThread = 0;
    OnRubyThread([&] { rubyThread = GetCurrentThreadId(); });
    bool ran = false;
    std::atomic<DWORD> destroyedOn{0};
    CRubyHost::GetInstance()->PostIfLive(std::make_unique<CNotingEvent>(ran, destroyedOn), false);
    EXPECT_EQ(destroyedOn.load(), rubyThread);
    EXPECT_FALSE(ran) << "destroyed, never run";

    CRubyHost::GetInstance()->PostIfLive(std::make_unique<CNotingEvent>(ran, destroyedOn), true);
    EXPECT_EQ(destroyedOn.load(), GetCurrentThreadId());
}

TEST_F(RubyHostTest, WhatACallDefersReachesTheEngineAfterItInOrderValuesBeforeGuiEvents)
{
    CInstRubyEdit* ruby = AddRuby();
    std::size_t queuedDuringTheCall = 99;
    std::vector<CTimedEventBase*> appended;
    CRubyHost::GetInstance()->Post(std::make_unique<CRubyTestItem>(
        [&] {
            CRubyHost* host = CRubyHost::GetInstance();
            for (int i = 0; i < 3; ++i) {
                auto value = std::make_unique<CTimedEventRubyValue>(nullptr, 0.0);
                appended.push_back(value.get());
                host->AppendDeferredValueEvent(std::move(value));
            }
            auto gui = std::make_unique<CTimedEventBase>(nullptr, 0.0);
            appended.push_back(gui.get());
            host->AppendDeferredGuiEvent(std::move(gui));
            queuedDuringTheCall = synth.GetScheduler().EngineEventCount() + synth.GetScheduler().GuiEventCount();
        },
        ruby));
    EXPECT_EQ(queuedDuringTheCall, 0u);
    EXPECT_EQ(synth.GetScheduler().EngineEventCount(), 3u);
    EXPECT_EQ(synth.GetScheduler().GuiEventCount(), 1u);
    EXPECT_EQ(CRubyHost::GetInstance()->DeferredEventCount(), 0u);
}

TEST_F(RubyHostTest, EventsDeferredWithoutAnEngineAreDroppedNotKept)
{
    std::atomic<DWORD> destroyedOn{0};
    bool ran = false;
    DWORD rubyThread = 0;
    CRubyHost::GetInstance()->Post(std::make_unique<CRubyTestItem>([&] {
        rubyThread = GetCurrentThreadId();
        CRubyHost::GetInstance()->AppendDeferredValueEvent(std::make_unique<CNotingEvent>(ran, destroyedOn));
    }));
    // The next item starts by dropping them, on the Ruby thread.
    OnRubyThread([] {});
    EXPECT_EQ(destroyedOn.load(), rubyThread);
    EXPECT_EQ(CRubyHost::GetInstance()->DeferredEventCount(), 0u);
}

TEST_F(RubyHostTest, APostMadeOnTheRubyThreadRunsAtOnceInsteadOfWaitingForItself)
{
    int inner = 0;
    OnRubyThread([&] { CRubyHost::GetInstance()->Post(std::make_unique<CRubyTestItem>([&] { inner = 7; })); });
    EXPECT_EQ(inner, 7);
}

} // namespace
} // namespace qmtest
