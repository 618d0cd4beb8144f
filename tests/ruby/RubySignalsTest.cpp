// The interpreter's start leaves the signal handlers of the host and of the
// crash guard of generated code in place, whichever was installed first:
// each order runs in a fresh process (this program again, one disabled test
// of its own), since the interpreter starts once per process.

#include "RubyFixture.h"

#include "platform/ExecutableMemory.h"
#include "ruby/RubySignals.h"
#include "sound/GeneratedCode.h"

#include "../support/Valgrind.h"
#include "RubyChildTest.h"

#include <csignal>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace qmtest {
namespace {

constexpr int kWatchedSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGUSR1};

void HostTerminateHandler(int) {}

// Generated code that reads address 0; true when it ran to its end.
bool RunFaultingCode()
{
    const BYTE bytes[] = {0x8B, 0x05, 0x00, 0x00, 0x00, 0x00, 0xC3}; // mov eax,[0]; ret
    BYTE* routine = nullptr;
    DWORD capacity = 0;
    if (!AllocateExecutableBuffer(routine, capacity, sizeof bytes))
        return true;
    std::memcpy(routine, bytes, sizeof bytes);
    BYTE block[64] = {};
    bool ran = true;
    {
        ScopedDeliberateFaults faults;
        ran = RunGeneratedCodeGuarded(routine, sizeof bytes, 0, block);
    }
    FreeExecutableBuffer(routine, capacity);
    return ran;
}

std::vector<struct sigaction> Dispositions()
{
    std::vector<struct sigaction> actions;
    for (int sig : kWatchedSignals) {
        struct sigaction action {};
        sigaction(sig, nullptr, &action);
        actions.push_back(action);
    }
    return actions;
}

// Linux's SA_RESTORER, which the C library sets on every disposition it
// installs and does not declare.
constexpr int kLibraryFlags = 0x04000000;

void ExpectSameDispositions(const std::vector<struct sigaction>& before, const std::vector<struct sigaction>& after)
{
    for (std::size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(strsignal(kWatchedSignals[i]));
        EXPECT_EQ(reinterpret_cast<void*>(before[i].sa_sigaction), reinterpret_cast<void*>(after[i].sa_sigaction));
        // Only the flags a caller chooses count.
        EXPECT_EQ(before[i].sa_flags & ~kLibraryFlags, after[i].sa_flags & ~kLibraryFlags);
    }
}

void StartInterpreter()
{
    ScopedRunMode plugin(2);
    CRubyHost::GetInstance()->Start();
    ASSERT_TRUE(CRubyHost::GetInstance()->IsReady());
    EXPECT_EQ(EvalRuby("[1, 2].sum"), "3");
}

// Run only as a child: the host's handler and the crash guard come first.
TEST(RubySignals, DISABLED_GuardAndHostHandlerBeforeTheInterpreter)
{
    struct sigaction terminate {};
    terminate.sa_handler = HostTerminateHandler;
    sigaction(SIGTERM, &terminate, nullptr);
    EXPECT_FALSE(RunFaultingCode()) << "the guard is installed and catches the fault";
    const auto before = Dispositions();
    StartInterpreter();
    ExpectSameDispositions(before, Dispositions());
    EXPECT_FALSE(RunFaultingCode()) << "the guard still catches a fault in generated code";
}

// Run only as a child: the interpreter first, the crash guard after it.
TEST(RubySignals, DISABLED_GuardAfterTheInterpreter)
{
    const auto before = Dispositions();
    StartInterpreter();
    ExpectSameDispositions(before, Dispositions());
    EXPECT_FALSE(RunFaultingCode());
    EXPECT_EQ(EvalRuby("Process.wait(Process.spawn('true')).is_a?(Integer)"), "true")
        << "the interpreter keeps what it needs to wait for its children";
}

bool ChildSignalIsDefault()
{
    struct sigaction now {};
    sigaction(SIGCHLD, nullptr, &now);
    return !(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_DFL;
}

// Run only as a child, whose child-exit signal is at its default: a hold
// taken before the interpreter has started counts as one taken after it,
// so the interpreter's handler stays until the last holder has gone.
TEST(RubySignals, DISABLED_AHoldTakenBeforeTheStartCounts)
{
    ASSERT_TRUE(ChildSignalIsDefault());
    auto early = std::make_unique<CInterpreterChildSignal>();
    early->Hold();
    StartInterpreter();
    {
        CInterpreterChildSignal late;
        late.Hold();
        EXPECT_FALSE(ChildSignalIsDefault());
    }
    EXPECT_FALSE(ChildSignalIsDefault()) << "the early holder still runs Ruby code";
    early.reset();
    EXPECT_TRUE(ChildSignalIsDefault()) << "no holder is left";
    CInterpreterChildSignal again;
    again.Hold();
    EXPECT_FALSE(ChildSignalIsDefault()) << "the next holder puts the interpreter's handler back";
}

int RunChild(const std::string& test)
{
    return RunDisabledTestInChild("RubySignals." + test);
}

TEST(RubySignals, TheInterpreterLeavesTheHostsAndTheCrashGuardsHandlersInPlace)
{
    if (RunningOnValgrind())
        GTEST_SKIP() << "the child processes would run outside valgrind";
    EXPECT_EQ(RunChild("DISABLED_GuardAndHostHandlerBeforeTheInterpreter"), 0);
    EXPECT_EQ(RunChild("DISABLED_GuardAfterTheInterpreter"), 0);
}

TEST(RubySignals, TheInterpretersChildExitHandlerStaysWhileAComponentHoldsIt)
{
    if (RunningOnValgrind())
        GTEST_SKIP() << "the child processes would run outside valgrind";
    EXPECT_EQ(RunChild("DISABLED_AHoldTakenBeforeTheStartCounts"), 0);
}

} // namespace
} // namespace qmtest
