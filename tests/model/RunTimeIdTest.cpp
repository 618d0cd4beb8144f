#include "ModelFixture.h"

#include "model/RunTimeId.h"

#include "../support/DrawnIds.h"

#include <algorithm>

namespace qmtest {
namespace {

TEST(RunTimeIds, UpdateIfChangedLetsOneCallPerWaveThrough)
{
    int stored = -1;
    EXPECT_TRUE(UpdateIfChanged(5, stored));
    EXPECT_EQ(stored, 5);
    EXPECT_FALSE(UpdateIfChanged(5, stored));
    EXPECT_TRUE(UpdateIfChanged(6, stored));
}

TEST_F(ModelTest, IdsComeFromTheEngineOrTheProcessCounter)
{
    CProbe* probe = AddProbe();
    const int first = probe->NewTriggerId();
    EXPECT_EQ(probe->NewTriggerId(), first + 1);
    EXPECT_EQ(engine.NewRunTimeId(), first + 2);

    CProbe loose(kProbeType, nullptr, nullptr, 0, 0);
    const int fallback = loose.NewTriggerId();
    EXPECT_EQ(loose.NewTriggerId(), fallback + 1);
    EXPECT_EQ(probe->NewTriggerId(), first + 3); // the engine's counter is its own
}

// Ids are drawn by the GUI, audio and device threads at once: none of the
// process counter's may repeat (the engine's counter: tests/engine).
TEST_F(ModelTest, FallbackIdsStayUniqueAcrossThreads)
{
    CProbe loose(kProbeType, nullptr, nullptr, 0, 0);
    constexpr int kThreads = 4, kIds = 20000;
    const std::vector<int> all = DrawIdsOnThreads(kThreads, kIds, [&] { return loose.NewTriggerId(); });
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    EXPECT_EQ(all.back() - all.front(), kThreads * kIds - 1);
}

TEST_F(ModelTest, TriggerLimitModeDecidesFreshIds)
{
    CProbe* probe = AddProbe();
    int id = 5;
    EXPECT_NE(probe->AssignNewId(id), 5);
    EXPECT_TRUE(probe->IsTriggerLimitModeNormal());

    engine.triggerLimitMode = TriggerLimitMode::High;
    id = 5;
    EXPECT_EQ(probe->AssignNewId(id), 5);
    EXPECT_FALSE(probe->IsTriggerLimitModeNormal());

    // Without an engine the id is kept and the mode comes from the preferences.
    CProbe loose(kProbeType, nullptr, nullptr, 0, 0);
    id = 5;
    EXPECT_EQ(loose.AssignNewId(id), 5);
    EXPECT_TRUE(loose.IsTriggerLimitModeNormal());
    ScopedModelPreferences high({.triggerLimitMode = 1});
    EXPECT_FALSE(loose.IsTriggerLimitModeNormal());
}

} // namespace
} // namespace qmtest
