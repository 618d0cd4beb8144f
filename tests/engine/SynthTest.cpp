/*
 * Drives the engine object CSynth from outside and checks its listener registries, nested edit
 * brackets, rebuilds, id counters, event clock, relays to a plug-in, and teardown. Apart from the
 * lifetime test, which builds its own engine, the tests share the SynthTest fixture, whose fakes
 * and probes append to one call log, so a single comparison checks both which calls came and in
 * what order. The engine starts with no active output, so a test that expects a compile or a
 * plug-in call attaches one first. The GUI loop's clock and the run mode outlive a test, so the
 * tests that change them put them back.
 */
#include "SynthFakes.h"

#include "engine/ExportSettings.h"
#include "engine/Folders.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "model/InstWirelessIn.h"
#include "model/InstWirelessOut.h"
#include "model/RunMode.h"
#include "platform/MessageLoop.h"
#include "sound/EngineMutex.h"

namespace {
// Lives at namespace scope because the timer callback that sets it is a captureless lambda passed
// as a plain function pointer, which cannot reach a test's locals. The test resets it before use.
bool closerFinished = false;
}

// ---- Listener registries ----------------------------------------------------------

TEST_F(SynthTest, ListenersAreHeldOnceAndToldInRegistrationOrder)
{
    PreCompileProbe a(&synth, log, "a"), b(&synth, log, "b"), c(&synth, log, "c");
    // Registers b before a, so the expected order differs from both the construction order and the
    // alphabetical one. The second b.Register() neither adds an entry nor moves b to the back, so
    // four calls leave three listeners.
    b.Register();
    a.Register();
    b.Register();
    c.Register();
    EXPECT_EQ(synth.GetListeners<IPreCompileListener>().Size(), 3u);
    synth.NotifyPreCompileListeners();
    EXPECT_EQ(log, (CallLog{"precompile:b", "precompile:a", "precompile:c"}));

    log.clear();
    a.Unregister();
    a.Unregister(); // unknown now: nothing changes
    synth.NotifyPreCompileListeners();
    EXPECT_EQ(log, (CallLog{"precompile:b", "precompile:c"}));
}

TEST_F(SynthTest, AListenerWithoutEngineIgnoresRegistration)
{
    // A null engine means there is no registry to enter, so both calls must return without effect
    // and without dereferencing it.
    PreCompileProbe orphan(nullptr, log, "x");
    orphan.Register();
    orphan.Unregister();
    EXPECT_TRUE(synth.GetListeners<IPreCompileListener>().Empty());
}

TEST_F(SynthTest, AListenerThatRemovesAnotherWhileToldKeepsTheWalkSafe)
{
    // Changes the registry from inside its own notification: the callback unregisters another
    // listener while the engine is still walking the list.
    struct Remover : IAfterLoadListener {
        Remover(CSynth* s, CallLog& l, IAfterLoadListener* v) : IAfterLoadListener(s), log(l), victim(v) {}
        CallLog& log;
        IAfterLoadListener* victim;
        void OnAfterLoad() override
        {
            log.push_back("remover");
            if (victim)
                victim->Unregister();
        }
    };
    // Has no victim of its own and would only log. It is declared first because the remover takes
    // its address.
    Remover victim(&synth, log, nullptr);
    Remover remover(&synth, log, &victim);
    // The remover must register first, so that its victim is still ahead in the walk when it is
    // taken out. The single log entry then proves that a listener removed midway is no longer
    // told.
    remover.Register();
    victim.Register();
    synth.NotifyAfterLoad();
    EXPECT_EQ(log, CallLog{"remover"});
    EXPECT_EQ(synth.GetListeners<IAfterLoadListener>().Size(), 1u);
}

TEST_F(SynthTest, StreamEndPointsHearTheBlockNoticesInOrder)
{
    // Writes each notice as name, sign and count: ">" for a block start, "<" for its end and "="
    // for rendered, so "2<64" is the second end point hearing the end of 64 samples.
    struct EndPoint : IStreamEndPoint {
        EndPoint(CSynth* s, CallLog& l, std::string n) : IStreamEndPoint(s), log(l), name(std::move(n)) {}
        CallLog& log;
        std::string name;
        void OnBlockStart(int count) override { log.push_back(name + ">" + std::to_string(count)); }
        void OnBlockEnd(int count) override { log.push_back(name + "<" + std::to_string(count)); }
        void OnBlockRendered(int count) override { log.push_back(name + "=" + std::to_string(count)); }
    };
    EndPoint first(&synth, log, "1"), second(&synth, log, "2");
    first.Register();
    second.Register();
    // Each notice reaches both end points before the next one goes out. The last uses 32 instead
    // of 64 to show that the count is passed through rather than remembered.
    synth.BroadcastBlockStart(64);
    synth.BroadcastBlockEnd(64);
    synth.BroadcastBlockRendered(32);
    EXPECT_EQ(log, (CallLog{"1>64", "2>64", "1<64", "2<64", "1=32", "2=32"}));
}

TEST_F(SynthTest, AboutToCloseWaitsPumpingTimersUntilNoListenerIsBusy)
{
    // Time on the GUI loop now moves only when a listener advances this clock, so the wait takes
    // no real time and gives the same result on every run.
    CManualClock guiClock{0};
    GetGuiLoop().SetClock(guiClock);
    struct Closer : IAboutToCloseListener {
        Closer(CSynth* s, CManualClock& c) : IAboutToCloseListener(s), clock(c) {}
        CManualClock& clock;
        int told = 0;
        int asked = 0;
        void OnAboutToClose() override { ++told; }
        bool IsBusy() override
        {
            ++asked;
            // Without this step the clock would stand still, the 20 ms timer would never come due
            // and the listener would stay busy.
            clock.Advance(5); // time passes while the engine waits
            return !closerFinished;
        }
    };
    closerFinished = false;
    Closer closer(&synth, guiClock);
    closer.Register();
    // The timer belongs to no window, so its callback runs only if the closing engine pumps
    // messages while it waits. The returned id is needed to kill it.
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) { closerFinished = true; });
    synth.NotifyAboutToClose();
    KillTimer(nullptr, timer);
    // The loop must let go of guiClock before the test returns, since that clock is a local.
    GetGuiLoop().SetClock(GetSystemClock());
    EXPECT_EQ(closer.told, 1);
    EXPECT_TRUE(closerFinished);
    EXPECT_GE(closer.asked, 4); // 20 ms at 5 ms per question
}

// A listener that never stops being busy holds the close for 5 seconds of
// the loop's clock at most.
TEST_F(SynthTest, AboutToCloseGivesUpOnAListenerThatStaysBusy)
{
    CManualClock guiClock{0};
    GetGuiLoop().SetClock(guiClock);
    struct Holder : IAboutToCloseListener {
        Holder(CSynth* s, CManualClock& c) : IAboutToCloseListener(s), clock(c) {}
        CManualClock& clock;
        int asked = 0;
        void OnAboutToClose() override {}
        bool IsBusy() override
        {
            ++asked;
            // Ten times the step of the previous test, and it divides the limit exactly: after
            // question 100 the clock reads 5000 ms and the engine stops asking.
            clock.Advance(50);
            return true;
        }
    };
    Holder holder(&synth, guiClock);
    holder.Register();
    // That this call returns at all is half of the check, since IsBusy() answers true every time.
    synth.NotifyAboutToClose();
    GetGuiLoop().SetClock(GetSystemClock());
    EXPECT_EQ(holder.asked, 100); // 5000 ms at 50 ms per question
}

// ---- Edit brackets ------------------------------------------------------------------

TEST_F(SynthTest, ABracketOnAnIdleEngineSilencesThenCompilesAndRedrawsOnce)
{
    // Gives the engine an active output, without which the closing bracket would have nothing to
    // compile for.
    Attach();
    PreCompileProbe listener(&synth, log, "p");
    listener.Register();
    // Read after attaching and compared as a difference, so the test does not depend on how many
    // ids were used before.
    const int ids = synth.GetRunTimeIdCounter();

    synth.BeginChange(true, true, false);
    EXPECT_TRUE(synth.IsBusy());
    EXPECT_TRUE(synth.IsRebuildSuspended());
    EXPECT_EQ(synth.GetRedrawSuspendCount(), 1);
    // Leaves no trace of its own: the log below holds a single "compile", and that one comes from
    // the end of the bracket.
    synth.Rebuild(); // suspended meanwhile
    synth.EndChange(true, true, true, true);

    // The order matters: silence comes before any change, listeners hear of the compile before it
    // starts, and sound returns only once the new code and the display are ready.
    EXPECT_EQ(log, (CallLog{"mute", "precompile:p", "compile", "display", "unmute"}));
    EXPECT_FALSE(synth.IsBusy());
    EXPECT_FALSE(synth.IsRebuildSuspended());
    EXPECT_EQ(synth.GetRedrawSuspendCount(), 0);
    EXPECT_EQ(synth.GetRunTimeIdCounter(), ids + 1);
    EXPECT_TRUE(synth.IsCompiled());
}

TEST_F(SynthTest, ABracketWithoutRebuildCompilesNothingButResumesAndUnmutes)
{
    Attach();
    PreCompileProbe listener(&synth, log, "p");
    listener.Register();
    // With the first flag false the bracket still silences the engine, but it is counted as one
    // without rebuild. Its end lowers that count again and leaves the engine uncompiled, with no
    // listener told.
    synth.BeginChange(false, true, false);
    EXPECT_EQ(synth.GetBracketsWithoutRebuild(), 1);
    synth.EndChange(false, true, true, true);
    EXPECT_EQ(log, (CallLog{"mute", "unmute"}));
    EXPECT_EQ(synth.GetBracketsWithoutRebuild(), 0);
    EXPECT_FALSE(synth.IsCompiled());
}

TEST_F(SynthTest, EndingWithoutPreCompileMakesANewGenerationInsteadOfCompiling)
{
    Attach();
    const int ids = synth.GetRunTimeIdCounter();
    // The second flag is what silences the engine. With false there is no "mute" in the log,
    // although the end still sends an "unmute".
    synth.BeginChange(true, false, false);
    EXPECT_FALSE(synth.IsBusy()); // audio keeps running
    synth.EndChange(true, false, false, false);
    EXPECT_EQ(log, (CallLog{"display", "unmute"}));
    // The run-time id rises by one even though nothing was compiled.
    EXPECT_EQ(synth.GetRunTimeIdCounter(), ids + 1);
}

TEST_F(SynthTest, OnlyTheOutermostBracketEndsTheRebuildSuspension)
{
    Attach();
    synth.BeginChange(true, true, false);
    synth.BeginChange(true, true, false);
    // Two begins and one end leave one bracket open, so the engine stays silent and suspended.
    synth.EndChange(true, true, false, true); // inner end: its compile waits
    EXPECT_TRUE(synth.IsBusy());
    EXPECT_TRUE(synth.IsRebuildSuspended());
    // A refresh that asks for a rebuild through its first flag is held back by the open bracket as
    // well.
    synth.RefreshAll(true, false, false);
    EXPECT_EQ(std::count(log.begin(), log.end(), "compile"), 0);

    synth.EndChange(true, true, false, true);
    EXPECT_FALSE(synth.IsBusy());
    // The rebuilds held back inside the bracket collapse into this one compile.
    EXPECT_EQ(std::count(log.begin(), log.end(), "compile"), 1);
}

TEST_F(SynthTest, AnUnbalancedEndLeavesTheCountsAtZeroSoTheNextBracketStillSilences)
{
    // An end with no begin must stop at zero. If the count fell to -1, the next BeginChange would
    // only bring it back to 0, and the engine would keep sounding during the edit.
    synth.EndChange(true, true, false, true);
    EXPECT_EQ(synth.GetBusyCount(), 0);
    EXPECT_EQ(synth.GetRedrawSuspendCount(), 0);
    synth.BeginChange(true, true, false);
    EXPECT_TRUE(synth.IsBusy());
    EXPECT_TRUE(synth.IsRebuildSuspended());
    synth.EndChange(true, true, false, true);
}

// ---- Compiling ------------------------------------------------------------------------

TEST_F(SynthTest, RebuildNeedsAnActiveOutput)
{
    // With no output the call does nothing at all: no compile, and no log entry.
    synth.Rebuild();
    EXPECT_FALSE(synth.IsCompiled());
    EXPECT_TRUE(log.empty());

    // Sets the output directly instead of calling Attach(), then takes it away again below to show
    // that rebuilding depends on it at every call.
    synth.SetVstOutput(&output);
    const int ids = synth.GetRunTimeIdCounter();
    synth.Rebuild();
    EXPECT_EQ(log, CallLog{"compile"});
    EXPECT_EQ(synth.GetRunTimeIdCounter(), ids + 1);
    EXPECT_TRUE(synth.IsCompiled());

    synth.ForgetVstOutput(&output);
    synth.Rebuild();
    // The log was not cleared, so a size of 1 means the last Rebuild() added nothing to the
    // earlier "compile".
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(SynthTest, AllSoundOffResetsOnceUntilTheLatchIsRearmed)
{
    Attach();
    EXPECT_TRUE(synth.AllSoundOff());
    // The bind entry carries the run-time id in force after the reset, so the expected text can
    // only be built once AllSoundOff() has returned.
    const std::string bound = "bind:" + std::to_string(synth.GetRunTimeIdCounter());
    EXPECT_EQ(log, (CallLog{bound, "init"}));
    // False means that the latch is still set and nothing was reset, so the log keeps its two
    // entries.
    EXPECT_FALSE(synth.AllSoundOff());
    EXPECT_EQ(log.size(), 2u);

    synth.ClearRunStateFlag();
    EXPECT_TRUE(synth.AllSoundOff());
    // So does a change of the host's playing state.
    synth.GetRunState().SetPlaying(true);
    EXPECT_TRUE(synth.AllSoundOff());
    // Three resets took effect, each logging a bind and an init: 3 * 2 = 6.
    EXPECT_EQ(log.size(), 6u);
}

TEST_F(SynthTest, RefreshAllRefreshesTheViewedModulesPlainComponents)
{
    // Counts its refreshes through a reference, because the module owns the component once it is
    // added.
    struct Refreshing : CInst {
        Refreshing(CInstCustom* parent, int& n) : CInst(9999, nullptr, parent, 0, 0), count(n) {}
        int& count;
        void Refresh() override { ++count; }
    };
    int refreshed = 0;
    CInstCustom* root = synth.GetRootModule();
    root->GetContents().AddComponent(std::make_unique<Refreshing>(root, refreshed));
    root->GetContents().AddComponent(std::make_unique<Refreshing>(root, refreshed));
    // The third flag refreshes the components of the viewed module, which is the root from the
    // start. The redraw count below shows that any suspension made on the way was lifted again.
    synth.RefreshAll(false, false, true);
    EXPECT_EQ(refreshed, 2);
    EXPECT_EQ(synth.GetRedrawSuspendCount(), 0);
}

TEST_F(SynthTest, RefreshAllLetsEveryTransmitterFindItsReceiversAgain)
{
    CInstCustom* root = synth.GetRootModule();
    auto* transmitter = static_cast<CInstWirelessOut*>(root->GetContents().AddComponent(
        std::make_unique<CInstWirelessOut>(CInstWirelessOut::kTypeId, &synth, root, 0, 0)));
    transmitter->SetLabel("gain");
    transmitter->GetInput(0)->SetType(ctFloat);
    // The receiver sits one module below the transmitter, so the search has to go down into nested
    // modules and not just through the transmitter's neighbours.
    auto* child = static_cast<CInstCustom*>(
        root->GetContents().AddComponent(std::make_unique<CInstCustom>(CInstCustom::kTypeId, &synth, root, 0, 0)));
    auto* receiver = static_cast<CInstWirelessIn*>(child->GetContents().AddComponent(
        std::make_unique<CInstWirelessIn>(CInstWirelessIn::kTypeId, &synth, child, 0, 0)));
    receiver->SetLabel("gain");
    receiver->GetOutput(0)->SetType(ctFloat);
    // Gives a known start of zero receivers, whatever links the label and type setters may already
    // have made.
    transmitter->UnlinkAllReceivers();
    ASSERT_EQ(transmitter->CountReceivers(), 0);

    // Without the second flag the wireless links stay as they are. Only the next call, which sets
    // it, searches for receivers again.
    synth.RefreshAll(false, false, false);
    EXPECT_EQ(transmitter->CountReceivers(), 0);
    synth.RefreshAll(false, true, false);
    EXPECT_EQ(transmitter->CountReceivers(), 1);
    EXPECT_TRUE(receiver->HasTransmitter());
}

// ---- Sample rate, ids, time ---------------------------------------------------------

TEST_F(SynthTest, SampleRateChangesTellTheListeners)
{
    SampleRateProbe listener(&synth, log);
    listener.Register();
    struct Row {
        float rate;
        bool force;
        bool changed;
    };
    // The rows depend on their order, as each starts from the rate the one before it left. The
    // first expects no change because the engine already runs at 44100, and the second reports one
    // only because it is forced.
    for (const Row& row : {Row{44100.0f, false, false}, Row{44100.0f, true, true}, Row{48000.0f, false, true},
                           Row{48000.0f, false, false}}) {
        log.clear();
        EXPECT_EQ(synth.SetSampleRate(row.rate, row.force), row.changed) << row.rate << " " << row.force;
        EXPECT_EQ(log.size(), row.changed ? 1u : 0u);
        EXPECT_EQ(synth.GetSampleRate(), row.rate);
    }
}

TEST_F(SynthTest, RunTimeIdsRiseByOneFromZero)
{
    EXPECT_EQ(synth.GetRunTimeIdCounter(), 0); // nothing compiled at construction
    EXPECT_EQ(synth.NewRunTimeId(), 1);
    EXPECT_EQ(synth.NewRunTimeId(), 2);
    // Starts at 1 although two run-time ids were just taken, so the two counters are independent.
    EXPECT_EQ(synth.NextUniqueId(), 1);
    EXPECT_EQ(synth.NextUniqueId(), 2);
}

TEST_F(SynthTest, OnceTheSyncIdsWrapTheIdsModulesCarryAreSkipped)
{
    CInstCustom* root = synth.GetRootModule();
    auto* module = static_cast<CInstCustom*>(
        root->GetContents().AddComponent(std::make_unique<CInstCustom>(CInstCustom::kTypeId, &synth, root, 0, 0)));
    auto* inner = static_cast<CInstCustom*>(
        module->GetContents().AddComponent(std::make_unique<CInstCustom>(CInstCustom::kTypeId, &synth, module, 0, 0)));
    // One id is carried by a module directly in the root and the other by a module nested inside
    // it, so the check for taken ids must look at every depth.
    module->SetSyncId(1);
    inner->SetSyncId(3);
    // On the first round the counter does not look at the modules and hands out 1 and 3 as well.
    // ASSERT stops at the first mismatch instead of reporting each id of a long loop.
    for (int id = 1; id <= CSyncIdCounter::kLastId; ++id)
        ASSERT_EQ(synth.NextUniqueId(), id); // in turn until the counter wraps
    // After the wrap, 1 is taken by the outer module, so the next free id is 2.
    EXPECT_EQ(synth.NextUniqueId(), 2);
    EXPECT_EQ(synth.NextUniqueId(), 4); // 3 is carried by a module below
}

TEST_F(SynthTest, EventsRunOnTheEngineClock)
{
    struct Target : ITimedEventTarget {
        int hits = 0;
        void T_Event(CTimedEventBase*, short) override { ++hits; }
    } target, cancelled;
    // Due 10 samples from now, which falls inside the 64-sample block run below.
    synth.ScheduleEvent(std::make_unique<CTimedEventBase>(&target, synth.GetEngineTime() + 10 / 44100.0));
    // Due at once, so it would fire in the same block if the cancel did not remove it. The null
    // event after it must simply be ignored.
    synth.ScheduleEvent(std::make_unique<CTimedEventBase>(&cancelled, synth.GetEngineTime()));
    synth.ScheduleEvent(nullptr);
    synth.CancelEventsOf(&cancelled, true);
    {
        // The scheduler is run directly here, so the test takes the engine lock itself and
        // releases it before the checks.
        CEngineLock lock;
        synth.GetScheduler().RunVstBlock(nullptr, 0, 64, true);
    }
    EXPECT_EQ(target.hits, 1);
    EXPECT_EQ(cancelled.hits, 0);
    // The clock moves by the whole block, 64 / 44100 or about 1.45 ms, and not just to the time of
    // the last event.
    EXPECT_DOUBLE_EQ(synth.GetEngineTime(), 64 / 44100.0);
}

// ---- Relays and stores ----------------------------------------------------------------

TEST_F(SynthTest, RelaysReachThePluginOnlyWhenThereIsOne)
{
    // With no plug-in attached both calls are dropped, not kept for later: after Attach() the log
    // shows only the calls repeated there.
    synth.SetInitialDelay(5);
    synth.BeginEndParameterEdit(1, true);
    EXPECT_TRUE(log.empty());
    Attach();
    synth.SetInitialDelay(5);
    synth.BeginEndParameterEdit(1, true);
    synth.SetParameterAutomated(2, 0.5f);
    synth.SetModified(true);
    EXPECT_EQ(log, (CallLog{"delay:5", "edit:1+", "automate:2", "modified"}));
    EXPECT_TRUE(synth.IsModified());
}

TEST_F(SynthTest, ExportSettingsAreKeptAsCopiesPerModule)
{
    CInst* module = synth.GetRootModule();
    EXPECT_EQ(synth.FindExeExportSettings(module), nullptr);
    CExeExportTargets exe;
    exe.targets[0].m_exeName = "Tone";
    exe.targets[1].m_fullScreen = true;
    synth.SetExeExportSettings(module, exe);
    // Changes the caller's object after storing it. The engine still answers "Tone", so it holds
    // its own copy.
    exe.targets[0].m_exeName = "Changed";
    ASSERT_NE(synth.FindExeExportSettings(module), nullptr);
    EXPECT_EQ(synth.FindExeExportSettings(module)->targets[0].m_exeName, "Tone");
    EXPECT_TRUE(synth.FindExeExportSettings(module)->targets[1].m_fullScreen);
    synth.EraseExeExportSettings(module);
    EXPECT_EQ(synth.FindExeExportSettings(module), nullptr);

    // Stored under the same module as the erased settings above, but looked up through its own
    // pair of calls.
    CVstExportTargets vst;
    vst.parts[3].m_pluginId = "abcd";
    synth.SetVstExportSettings(module, vst);
    EXPECT_EQ(synth.FindVstExportSettings(module)->parts[3].m_pluginId, "abcd");
}

TEST_F(SynthTest, TheDefaultFolderFollowsTheRunMode)
{
    // The run mode is global, so it is saved here and put back on the last line.
    const int mode = GetRunMode();
    SetRunMode(0);
    // In mode 0 the folder is that of the schematic's path, and an empty path falls back to the
    // program's folder.
    synth.SetSchematicLocation("/home/user/tone.qm");
    EXPECT_EQ(synth.GetDefaultFileFolder(), "/home/user");
    synth.SetSchematicLocation("");
    EXPECT_EQ(synth.GetDefaultFileFolder(), GetExeFolder());
    SetRunMode(2);
    // The same path as before, yet in mode 2 it has no influence and the plug-in's folder is
    // returned.
    synth.SetSchematicLocation("/home/user/tone.qm");
    EXPECT_EQ(synth.GetDefaultFileFolder(), GetPluginFolder());
    SetRunMode(mode);
}

// ---- Lifetime --------------------------------------------------------------------------

TEST(SynthLifetime, TheRootModuleIsTheViewedModuleAndLeavesWithTheEngine)
{
    CManualClock clock{0};
    // Reports its own destruction through a reference to a flag that outlives it, and fails the
    // test if an event reaches it.
    struct Watched : CInst {
        Watched(CInstCustom* parent, bool& gone) : CInst(9999, nullptr, parent, 0, 0), destroyed(gone) {}
        ~Watched() override { destroyed = true; }
        bool& destroyed;
        void T_Event(CTimedEventBase*, short) override { ADD_FAILURE() << "fired while closing"; }
    };
    bool destroyed = false;
    {
        // Built in an inner scope, so the clock and the flag are still there to be examined after
        // the engine is gone.
        CSynth synth(nullptr, clock);
        CInstCustom* root = synth.GetRootModule();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(synth.GetViewedModule(), root);
        EXPECT_EQ(root->GetEngine(), &synth);
        EXPECT_EQ(root->GetX(), 10);
        CInst* watched = root->GetContents().AddComponent(std::make_unique<Watched>(root, destroyed));
        // The component was constructed with a null engine and still answers this one once it sits
        // in the root module.
        EXPECT_EQ(watched->GetEngine(), &synth);
        // Already due but never run, so it is still pending when the engine is destroyed. Teardown
        // must discard it rather than fire it.
        synth.ScheduleEvent(std::make_unique<CTimedEventBase>(watched, 0.0));
        EXPECT_EQ(clock.PeriodicTimerCount(), 1u); // the scheduler's 10 ms timer
    }
    EXPECT_TRUE(destroyed);
    // A periodic timer left behind would go on calling into a destroyed scheduler.
    EXPECT_EQ(clock.PeriodicTimerCount(), 0u);
}

TEST_F(SynthTest, ComponentsQueuedWhileLoadingAreInitialisedInQueueOrderAfterwards)
{
    struct Queued : CInst {
        Queued(CInstCustom* parent, CallLog& l, std::string n)
            : CInst(9999, nullptr, parent, 0, 0), log(l), name(std::move(n))
        {}
        CallLog& log;
        std::string name;
        void Initialise() override { log.push_back("init:" + name); }
    };
    CInstCustom* root = synth.GetRootModule();
    // Components queue themselves for initialising only while loading is on, which is why "late",
    // added after it is switched off, appears neither in the log nor in the queue.
    synth.SetLoading(true);
    // The names run against the alphabet, so the expected order can only come from the queue.
    for (const char* name : {"b", "a"})
        root->GetContents().AddComponent(std::make_unique<Queued>(root, log, name))->QueueForInit();
    synth.SetLoading(false);
    root->GetContents().AddComponent(std::make_unique<Queued>(root, log, "late"))->QueueForInit();
    synth.InitialiseLoadedComponents();
    EXPECT_EQ(log, (CallLog{"init:b", "init:a"}));
    EXPECT_EQ(synth.GetInitQueue().size(), 2u); // the plug-in object empties it
}
