// The leak check itself: a plug-in that leaks on purpose, one kind of
// resource per run, is caught for exactly that kind; the same plug-in
// leaking nothing passes.

#include "PluginCycle.h"
#include "ProcessResources.h"

#include "tools/qmhost/HostCallback.h"

#include "tests/support/Valgrind.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

TEST(PluginLeakCheck, CatchesEachKindOfLeakAndPassesAPluginThatLeaksNothing)
{
    if (RunningOnValgrind())
        GTEST_SKIP() << "valgrind replaces the allocator whose counts the check reads, and reports the leaks itself";
    const struct {
        const char* leak;
        std::vector<std::string> caught;
    } cases[] = {
        {"none", {}},
        {"heap", {"heap"}},
        {"mapping", {"mapping"}},
        {"descriptor", {"descriptor"}},
        // A thread brings its stack mapping and its thread-local blocks along.
        {"thread", {"heap", "mapping", "thread"}},
    };
    CHostCallback host(44100.0, 64, CHostTransport{});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.leak);
        setenv("QM_TEST_LEAK", c.leak, 1);
        const CLeakReport report =
            CheckForLeaks([] { RunPluginCycle(QM_TEST_LEAKY, CHostCallback::Callback()); }, 5, 100);
        EXPECT_EQ(report.Leaks(), c.caught) << report.Describe();
    }
    unsetenv("QM_TEST_LEAK");
}

} // namespace
