// Ruby code that allocates without end: at the interpreter's memory cap of
// 256 MB its component is switched off with the error text of the line
// that was running, what its instance variables held is let go, and the
// interpreter goes on serving other components. Each case runs in a fresh
// process (this program again, one disabled test of its own), whose heap
// then grows to the cap and no further.

#include "RubyChildTest.h"
#include "RubyFixture.h"

#include "../support/Valgrind.h"

#include <string>

#include <sys/resource.h>

namespace qmtest {
namespace {

constexpr const char* kCapText = "the Ruby code uses more than 256 MB of memory";

class RubyMemoryCap : public RubyTest {
protected:
    // Should the cap fail, the child stops at the system's refusal well
    // before it takes the machine's memory (natively; emulation ignores it).
    RubyMemoryCap()
    {
        const rlimit space{std::size_t{1} << 30, std::size_t{1} << 30};
        setrlimit(RLIMIT_AS, &space);
    }
    // What the interpreter's objects hold, in MB, as ObjectSpace counts it.
    int HeldMegabytes()
    {
        const std::string held = EvalRuby("require 'objspace'; ObjectSpace.memsize_of_all >> 20");
        return held.empty() || held[0] < '0' || held[0] > '9' ? -1 : std::stoi(held);
    }
    // After a component was switched off: its memory is let go and the
    // interpreter still runs code.
    void ExpectInterpreterServes()
    {
        const int held = HeldMegabytes();
        EXPECT_GE(held, 0);
        EXPECT_LT(held, 64) << "what the switched-off code held is collected";
        CInstRubyEdit* other = AddRuby("6 * 7", 60, 10);
        EXPECT_FALSE(other->IsOff());
        EXPECT_EQ(other->GetResultText(), "42");
    }
};

// In the plug-in (no time limit) and in the editor (each call on a Ruby
// thread of its own under the time limit), from the code's body and from
// its init method.
TEST_F(RubyMemoryCap, DISABLED_CodeThatAllocatesWithoutEndIsSwitchedOffAtTheCap)
{
    const struct {
        int runMode;
        const char* code;
        std::string error;
    } cases[] = {
        {2, "def init\n @kept = []\n loop { @kept << 'x' * 1_000_000 }\nend",
         std::string("Line 3: ") + kCapText + " (in method 'init')"},
        {0, "def init\n @kept = []\n loop { @kept << 'x' * 1_000_000 }\nend",
         std::string("Line 3: ") + kCapText + " (in method 'init')"},
        {2, "@kept = []\nwhile true\n @kept << 'y' * 500_000\nend", std::string("Line 3: ") + kCapText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ScopedRunMode mode(c.runMode);
        ScopedPreference limit(&CPreferences::m_rubyTimeout, 300000); // far beyond what filling the cap takes
        CInstRubyEdit* hog = AddRuby(c.code);
        EXPECT_TRUE(hog->IsOff());
        EXPECT_EQ(hog->GetErrorText(), c.error.c_str());
        EXPECT_EQ(EvalIn(hog, "instance_variable_defined?(:@kept)"), "false");
        ExpectInterpreterServes();
    }
}

// Growth spread over many calls: each call keeps 8 MB more, and the
// component is switched off in the call that passes the cap or the next.
TEST_F(RubyMemoryCap, DISABLED_GrowthAcrossCallsIsStoppedInTheCallThatPassesTheCap)
{
    CInstRubyEdit* hog = AddRuby("def grow\n $calls = ($calls || 0) + 1; (@kept ||= []) << 'z' * 8_000_000\nend");
    int calls = 0;
    while (!hog->IsOff() && calls < 100) {
        hog->CallMethodSync("grow", 0, nullptr);
        ++calls;
    }
    ASSERT_TRUE(hog->IsOff());
    // Counted at least every 16 MiB of growth; the rest of the interpreter
    // holds less than that.
    const long long kept = calls * 8'000'000LL, cap = 256LL << 20, step = 16LL << 20;
    EXPECT_GE(kept, cap - step) << "not switched off before the cap";
    EXPECT_LE(kept, cap + step + 8'000'000) << "switched off within a step and a call of the cap";
    // Stopped on its line by the trap the collector armed, or at the end of
    // the call that passed the cap.
    const std::string error = hog->GetErrorText().GetString();
    const std::string expected = std::string(kCapText) + " (in method 'grow')";
    EXPECT_TRUE(error == expected || error == "Line 2: " + expected) << error;
    const std::string callsMade = EvalRuby("$calls");
    hog->CallMethodSync("grow", 0, nullptr);
    EXPECT_EQ(EvalRuby("$calls"), callsMade) << "an off component runs no more code";
    ExpectInterpreterServes();
}

TEST(RubyMemoryCapChild, ComponentsThatAllocateWithoutEndAreSwitchedOffAtTheCap)
{
    if (RunningOnValgrind())
        GTEST_SKIP() << "the child processes would run outside valgrind";
    EXPECT_EQ(RunDisabledTestInChild("RubyMemoryCap.DISABLED_CodeThatAllocatesWithoutEndIsSwitchedOffAtTheCap"), 0);
    EXPECT_EQ(RunDisabledTestInChild("RubyMemoryCap.DISABLED_GrowthAcrossCallsIsStoppedInTheCallThatPassesTheCap"), 0);
}

} // namespace
} // namespace qmtest
