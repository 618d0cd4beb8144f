#include "GuiLoopFixture.h"

#include "engine/InstTickers.h"
#include "engine/Synth.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorOut.h"
#include "model/InstCustom.h"

#include <array>
#include <string>

namespace {

// Registered tickers of each period: 10, 25, 40 ms.
std::array<std::size_t, 3> TickerCounts()
{
    return {IWindowsTicker<10>::Central().TickerCount(), IWindowsTicker<25>::Central().TickerCount(),
            IWindowsTicker<40>::Central().TickerCount()};
}

class TickerLeafTest : public GuiLoopFixture {
protected:
    CManualClock engineClock{0};
    CSynth synth{nullptr, engineClock};
    CInstCustom* root = synth.GetRootModule();
};

} // namespace

// Each class is created for its type id, ticks on its own period only and
// fires its trigger output once per tick.
TEST_F(TickerLeafTest, EachTickerIsCreatedForItsTypeAndTicksOnItsOwnPeriod)
{
    const struct {
        short typeId;
        const char* className;
        int period;
        std::size_t slot;
    } rows[] = {
        {CInstTicker10::kTypeId, "CInstTicker10", 10, 0},
        {CInstTicker25::kTypeId, "CInstTicker25", 25, 1},
        {CInstTicker40::kTypeId, "CInstTicker40", 40, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.className);
        EXPECT_TRUE(IsComponentClassRegistered(row.className));
        const auto before = TickerCounts();
        CInst* ticker = root->GetContents().AddComponent(CreateComponentById(row.typeId, &synth, root, 0, 0));
        ASSERT_NE(ticker, nullptr);
        EXPECT_EQ(ticker->GetTypeId(), row.typeId);

        auto expected = before;
        ++expected[row.slot];
        EXPECT_EQ(TickerCounts(), expected);

        const std::string period = std::to_string(row.period);
        EXPECT_NE(std::string(ticker->GetName()).find(period), std::string::npos);
        EXPECT_NE(std::string(ticker->GetDescription()).find(period), std::string::npos);

        if (!ticker->GetOutput(0)) // the type's symbol gives the trigger output when it is built
            ticker->AddOutput(std::make_unique<CConnectorOut>(ticker, 0, 0, 0));
        Step(static_cast<ULONGLONG>(row.period) - 1);
        EXPECT_EQ(ticker->GetOutput(0)->GetTriggerCount(), 0u);
        Step(1);
        EXPECT_EQ(ticker->GetOutput(0)->GetTriggerCount(), 1u);

        root->GetContents().Clear();
        EXPECT_EQ(TickerCounts(), before);
    }
}

// Two 10 ms tickers on the real clock for two seconds of the engine's time:
// both are called on every central tick, so they fire equally often, never
// more than once per period, and on a loaded machine still most periods.
TEST(TickerRateTest, TwoTenMillisecondTickersFireAboutTenTimesPerHundredMilliseconds)
{
    GetGuiLoop().SetClock(GetSystemClock());
    CSynth synth;
    CInstCustom* root = synth.GetRootModule();
    CInst* first = root->GetContents().AddComponent(CreateComponentById(CInstTicker10::kTypeId, &synth, root, 0, 0));
    CInst* second = root->GetContents().AddComponent(CreateComponentById(CInstTicker10::kTypeId, &synth, root, 0, 0));
    ASSERT_EQ(first->GetOutputCount(), 1);
    ASSERT_EQ(second->GetOutputCount(), 1);

    const DWORD start = synth.GetScheduler().NowMs();
    DWORD elapsed = 0;
    while (elapsed < 2000) {
        GetGuiLoop().Pump();
        elapsed = synth.GetScheduler().NowMs() - start;
    }
    const std::size_t fired = first->GetOutput(0)->GetTriggerCount();
    EXPECT_EQ(second->GetOutput(0)->GetTriggerCount(), fired);
    const double perHundred = static_cast<double>(fired) * 100.0 / static_cast<double>(elapsed);
    EXPECT_LE(perHundred, 10.0 + 100.0 / static_cast<double>(elapsed)) << fired << " in " << elapsed << " ms";
    EXPECT_GE(perHundred, 2.5) << fired << " in " << elapsed << " ms";
    root->GetContents().Clear();
}
