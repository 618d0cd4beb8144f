#include "platform/CrashGuard.h"

#include "tests/support/Valgrind.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

volatile int* volatile g_nowhere = nullptr;

void Fault(void*)
{
    *g_nowhere = 1;
}

void Nothing(void*) {}

void ExitWith42(int, siginfo_t*, void*)
{
    _exit(42);
}

// The death tests run in a fresh process, so the guard's handlers are
// installed there after the handler that each test puts in first.
class CrashGuardDeathTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST(CrashGuard, CatchesAFaultInsideAndReturns)
{
    ScopedDeliberateFaults faults;
    DWORD address = 0;
    EXPECT_FALSE(CallWithCrashGuard(Fault, nullptr, address));
    EXPECT_NE(address, 0u);
    EXPECT_TRUE(CallWithCrashGuard(Nothing, nullptr, address));
    EXPECT_FALSE(CallWithCrashGuard(Fault, nullptr, address)) << "and again";
}

// Guarded calls nest: an inner call's fault stays inside it, and the outer
// guard holds again once the inner call is over.
struct Nesting {
    bool innerFaults;
    bool outerFaultsAfter;
    bool innerResult = false;
};

void Outer(void* context)
{
    auto& nesting = *static_cast<Nesting*>(context);
    DWORD address = 0;
    nesting.innerResult = CallWithCrashGuard(nesting.innerFaults ? Fault : Nothing, nullptr, address);
    if (nesting.outerFaultsAfter)
        Fault(nullptr);
}

TEST(CrashGuard, NestedCallsEachCatchTheirOwnFault)
{
    const struct {
        Nesting nesting;
        bool inner;
        bool outer;
    } cases[] = {
        {{false, false}, true, true},
        {{true, false}, false, true},
        {{false, true}, true, false},
        {{true, true}, false, false},
    };
    ScopedDeliberateFaults faults;
    for (const auto& c : cases) {
        Nesting nesting = c.nesting;
        DWORD address = 0;
        EXPECT_EQ(CallWithCrashGuard(Outer, &nesting, address), c.outer);
        EXPECT_EQ(nesting.innerResult, c.inner);
    }
}

// The routine form: ecx and edx carry the arguments.
void __attribute__((fastcall)) StoreSum(int first, void* second)
{
    *static_cast<int*>(second) += first;
}

TEST(CrashGuard, RoutinesGetTheirTwoRegisterArguments)
{
    int total = 5;
    DWORD address = 0;
    EXPECT_TRUE(CallWithCrashGuard(StoreSum, 37, &total, address));
    EXPECT_EQ(total, 42);
    ScopedDeliberateFaults faults;
    EXPECT_FALSE(CallWithCrashGuard(StoreSum, 1, nullptr, address));
}

TEST_F(CrashGuardDeathTest, FaultOutsideGoesToTheHandlerInstalledBefore)
{
    EXPECT_EXIT(
        {
            struct sigaction host {};
            host.sa_sigaction = ExitWith42;
            host.sa_flags = SA_SIGINFO;
            sigaction(SIGSEGV, &host, nullptr);
            DWORD address = 0;
            CallWithCrashGuard(Fault, nullptr, address);
            Fault(nullptr);
        },
        ::testing::ExitedWithCode(42), "");
}

TEST_F(CrashGuardDeathTest, FaultOutsideWithNoHandlerBeforeEndsTheProcess)
{
    EXPECT_EXIT(
        {
            signal(SIGSEGV, SIG_DFL);
            DWORD address = 0;
            CallWithCrashGuard(Fault, nullptr, address);
            Fault(nullptr);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
}

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};

void InstallExitWith42()
{
    struct sigaction host {};
    host.sa_sigaction = ExitWith42;
    host.sa_flags = SA_SIGINFO;
    for (int sig : kFaultSignals)
        sigaction(sig, &host, nullptr);
}

// How many of the fault signals have the host's handler.
int HostHandlersInPlace()
{
    int count = 0;
    for (int sig : kFaultSignals) {
        struct sigaction now {};
        sigaction(sig, nullptr, &now);
        count += (now.sa_flags & SA_SIGINFO) && now.sa_sigaction == ExitWith42;
    }
    return count;
}

// The guard's handlers stand in front of the host's only while a use holds
// them: once the last use has gone, all four dispositions are the host's
// again, a later use installs the guard again, and a fault outside a guarded
// call after all of it reaches the host's handler. Each step that goes wrong
// ends the process with a code of its own.
TEST_F(CrashGuardDeathTest, TheHostsHandlersComeBackWhenTheLastUseGoes)
{
    EXPECT_EXIT(
        {
            InstallExitWith42();
            for (int round = 0; round < 2; ++round) {
                auto first = std::make_unique<CCrashGuardUse>();
                auto second = std::make_unique<CCrashGuardUse>();
                DWORD address = 0;
                if (CallWithCrashGuard(Fault, nullptr, address))
                    _exit(1);
                if (HostHandlersInPlace() != 0)
                    _exit(2);
                first.reset();
                if (HostHandlersInPlace() != 0)
                    _exit(3); // a use is still there
                second.reset();
                if (HostHandlersInPlace() != 4)
                    _exit(4);
            }
            Fault(nullptr);
            _exit(5);
        },
        ::testing::ExitedWithCode(42), "");
}

// The last use going while a guarded call is open (here: inside it) leaves
// the handlers in place for that call, whose fault is still caught.
struct UseInside {
    std::unique_ptr<CCrashGuardUse> use;
    int hostHandlersAfterRelease = -1;
};

void ReleaseThenFault(void* context)
{
    auto& inside = *static_cast<UseInside*>(context);
    inside.use.reset();
    inside.hostHandlersAfterRelease = HostHandlersInPlace();
    Fault(nullptr);
}

TEST_F(CrashGuardDeathTest, ALastUseGoingDuringAGuardedCallLeavesTheGuardForIt)
{
    EXPECT_EXIT(
        {
            InstallExitWith42();
            UseInside inside{std::make_unique<CCrashGuardUse>()};
            DWORD address = 0;
            if (CallWithCrashGuard(ReleaseThenFault, &inside, address))
                _exit(1);
            _exit(inside.hostHandlersAfterRelease == 0 ? 7 : 2);
        },
        ::testing::ExitedWithCode(7), "");
}

// A host handler installed over the guard's that chains to it: it stays the
// host's when the last use goes, and a later guarded call does not install
// the guard again in front of it, which would chain the two in a circle. A
// fault outside then passes the host's handler once, then the guard's, then
// the default, which ends the process.
struct sigaction g_beneathHost;
int g_hostCalls = 0;

void ChainingHost(int sig, siginfo_t* info, void* context)
{
    if (++g_hostCalls > 1)
        _exit(3);
    g_beneathHost.sa_sigaction(sig, info, context);
}

TEST_F(CrashGuardDeathTest, AHandlerInstalledOverTheGuardsStaysAndIsNotChainedInACircle)
{
    EXPECT_EXIT(
        {
            signal(SIGSEGV, SIG_DFL);
            auto use = std::make_unique<CCrashGuardUse>();
            DWORD address = 0;
            CallWithCrashGuard(Nothing, nullptr, address);
            struct sigaction host {};
            host.sa_sigaction = ChainingHost;
            host.sa_flags = SA_SIGINFO;
            sigaction(SIGSEGV, &host, &g_beneathHost);
            use.reset();
            struct sigaction now {};
            sigaction(SIGSEGV, nullptr, &now);
            if (now.sa_sigaction != ChainingHost)
                _exit(1);
            use = std::make_unique<CCrashGuardUse>();
            CallWithCrashGuard(Nothing, nullptr, address);
            use.reset();
            Fault(nullptr);
            _exit(2);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
}

} // namespace
