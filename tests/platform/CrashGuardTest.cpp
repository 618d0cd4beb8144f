#include "platform/CrashGuard.h"

#include "tests/support/Valgrind.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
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

} // namespace
