/*
 * Checks that ticker components join the central ticker for their period, trigger their output
 * when it is due and leave it again, and that sync events and trigger events reach their
 * receivers. The ticker tests move the GUI loop's manual clock with Step, while the engine has a
 * separate clock that stands still. The central ticker is shared by the process, so each ticker
 * test relies on earlier ones having left no ticker registered.
 */
#include "GuiLoopFixture.h"

#include "engine/InstTickerBase.h"
#include "engine/Synth.h"
#include "engine/SyncEventQueue.h"
#include "engine/SyncInst.h"
#include "engine/TimedEventTrigger.h"
#include "engine/WindowsTimer.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/InstCustom.h"

#include <thread>

namespace {

constexpr short kTestTypeId = 9999; // no symbol: connectors are added by hand

// Has a single output, whose trigger count serves as the number of ticks, so no probe or link is
// needed.
struct Ticker25 : CInstTickerBase<25> {
    Ticker25(IModelEngine* engine, CInstCustom* parent) : CInstTickerBase(kTestTypeId, engine, parent, 0, 0)
    {
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 0, 0));
    }
    ULONGLONG Ticks() { return GetOutput(0)->GetTriggerCount(); }
};

class TickerComponentTest : public GuiLoopFixture {
protected:
    void TearDown() override
    {
        // This switch is not part of the fixture's objects, so it is reset here to keep timers
        // running for later tests.
        WindowsTimersSuspended = 0;
        GuiLoopFixture::TearDown();
    }
    Ticker25* AddTicker()
    {
        return static_cast<Ticker25*>(root->GetContents().AddComponent(std::make_unique<Ticker25>(&synth, root)));
    }

    // The order of these members matters: the engine is built with the clock, and root is read
    // from the engine.
    CManualClock engineClock{0};
    CSynth synth{nullptr, engineClock};
    CInstCustom* root = synth.GetRootModule();
};

} // namespace

TEST_F(TickerComponentTest, ATickerInAModuleWithAnEngineTriggersItsFirstOutputEveryPeriod)
{
    Ticker25* ticker = AddTicker();
    EXPECT_TRUE(ticker->IsTicking());
    EXPECT_EQ(IWindowsTicker<25>::Central().TickerCount(), 1u);
    // Tickers are kept apart by period, so a 25 ms ticker starts no 10 ms timer.
    EXPECT_EQ(IWindowsTicker<10>::Central().GetTimer(), nullptr);
    for (int i = 0; i < 3; ++i)
        Step(25);
    EXPECT_EQ(ticker->Ticks(), 3u);

    // A period that passes while suspended is lost and not made up: after resuming, one step
    // brings the count from 3 to 4, not 5.
    WindowsTimersSuspended = 1;
    Step(25);
    EXPECT_EQ(ticker->Ticks(), 3u);
    WindowsTimersSuspended = 0;
    Step(25);
    EXPECT_EQ(ticker->Ticks(), 4u);
}

TEST_F(TickerComponentTest, ATickerWithoutEngineNeverRegisters)
{
    Ticker25 loose(nullptr, nullptr);
    EXPECT_FALSE(loose.IsTicking());
    EXPECT_EQ(IWindowsTicker<25>::Central().TickerCount(), 0u);
}

TEST_F(TickerComponentTest, MovingATickerOutAndBackKeepsOneRegistration)
{
    Ticker25* ticker = AddTicker();
    // Taking out the last ticker also drops the central timer and the ticker's entry among the
    // engine's close listeners.
    ticker->DetachRemoveAndUnregister();
    EXPECT_FALSE(ticker->IsTicking());
    EXPECT_EQ(IWindowsTicker<25>::Central().TickerCount(), 0u);
    EXPECT_EQ(IWindowsTicker<25>::Central().GetTimer(), nullptr);
    EXPECT_TRUE(synth.GetListeners<IAboutToCloseListener>().Empty());

    ticker->AttachInsertAndRegister();
    EXPECT_EQ(IWindowsTicker<25>::Central().TickerCount(), 1u);
    EXPECT_EQ(synth.GetListeners<IAboutToCloseListener>().Size(), 1u);
    Step(25);
    EXPECT_EQ(ticker->Ticks(), 1u);
}

TEST_F(TickerComponentTest, TickingStopsWhenThePluginIsAboutToCloseAndWhenTheTickerGoes)
{
    Ticker25* first = AddTicker();
    AddTicker();
    // The notice stops both tickers. StartTicking then registers only the first again, so the
    // count is 1 until Clear destroys the components and takes it to 0.
    synth.NotifyAboutToClose();
    EXPECT_FALSE(first->IsTicking());
    EXPECT_EQ(IWindowsTicker<25>::Central().TickerCount(), 0u);

    first->StartTicking();
    EXPECT_EQ(IWindowsTicker<25>::Central().TickerCount(), 1u);
    root->GetContents().Clear();
    EXPECT_EQ(IWindowsTicker<25>::Central().TickerCount(), 0u);
    EXPECT_TRUE(synth.GetListeners<IAboutToCloseListener>().Empty());
}

// ---- Sync components ---------------------------------------------------------------

TEST(SyncInst, ValuesFromAnotherThreadArriveInOrderAndNoneAfterTheComponentWent)
{
    // Writes to a list owned by the test, so the results can still be read after a receiver is
    // destroyed.
    struct Receiver : CSyncInst {
        explicit Receiver(std::vector<int>& l) : CSyncInst(kTestTypeId, nullptr, nullptr, 0, 0), log(l) {}
        std::vector<int>& log;
        void HandleSyncEvent(SyncEvent* event) override { log.push_back(*event->AsInt()); }
    };
    std::vector<int> handled;
    auto receiver = std::make_unique<Receiver>(handled);
    auto gone = std::make_unique<Receiver>(handled);
    std::thread sender([&] {
        for (int i = 0; i < 3; ++i) {
            receiver->PostSyncEvent(std::make_unique<SyncEventInt>(i, 0));
            gone->PostSyncEvent(std::make_unique<SyncEventInt>(100 + i, 0));
        }
    });
    sender.join();
    // Its three events, 100 to 102, are already posted, as the sender was joined first. Draining
    // must then skip them and deliver just 0, 1 and 2 to the receiver that remains.
    gone.reset();
    DrainSyncEvents();
    EXPECT_EQ(handled, (std::vector<int>{0, 1, 2}));
}

// ---- Trigger events -------------------------------------------------------------------

namespace {

// Logs the two ways in differently: a trigger through an input as "trigger#" with its id, an event
// handed over directly by the event's own name, here "Trigger#".
struct TriggerProbe : CInst {
    explicit TriggerProbe(CInstCustom* parent) : CInst(kTestTypeId, nullptr, parent, 0, 0)
    {
        AddInput(std::make_unique<CConnectorIn>(this, 0, 0, 0));
        AddInput(std::make_unique<CConnectorIn>(this, 1, 0, 0));
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 0, 0));
    }
    std::vector<std::string> log;
    void L2R_TriggerId(int id, short index) override
    {
        log.push_back("trigger#" + std::to_string(index) + " id " + std::to_string(id));
    }
    void T_Event(CTimedEventBase* event, short index) override
    {
        log.push_back(std::string(event->GetName()) + "#" + std::to_string(index));
    }
};

} // namespace

TEST(TimedEventTrigger, FiresOverItsOutputElseIntoItsInputElseToItsTarget)
{
    CManualClock clock{0};
    CSynth synth(nullptr, clock);
    CInstCustom* root = synth.GetRootModule();
    auto* probe = static_cast<TriggerProbe*>(root->GetContents().AddComponent(std::make_unique<TriggerProbe>(root)));

    CTimedEventTrigger event;
    EXPECT_EQ(event.GetKind(), TimedEventKind::GuiAction);
    EXPECT_STREQ(event.GetName(), "Trigger");
    event.Fire(); // nothing to deliver to
    EXPECT_TRUE(probe->log.empty());

    // The fields are set one after another without clearing the earlier ones, which shows their
    // precedence. The target alone gets the event with index 3; an input then wins over the target
    // and triggers index 1; an output wins over both. That output has no link, so it adds to its
    // trigger count but not to the log.
    event.m_target = probe;
    event.m_index = 3;
    event.Fire();
    event.m_input = probe->GetInput(1);
    event.Fire();
    event.m_connector = probe->GetOutput(0);
    event.Fire();

    EXPECT_EQ(probe->log, (std::vector<std::string>{"Trigger#3", "trigger#1 id 1"}));
    EXPECT_EQ(probe->GetOutput(0)->GetTriggerCount(), 1u);
    // The input's trigger carried id 1, and the output's moved the counter on to 2.
    EXPECT_EQ(synth.GetRunTimeIdCounter(), 2); // each trigger takes a fresh id
}
