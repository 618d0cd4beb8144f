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
