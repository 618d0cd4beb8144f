#pragma once

// Drives the process's GUI loop on a manual clock from the test's thread,
// which stands in for the GUI thread.

#include "platform/MessageLoop.h"

#include <gtest/gtest.h>

class GuiLoopFixture : public ::testing::Test {
protected:
    void SetUp() override { GetGuiLoop().SetClock(clock); }
    void TearDown() override { GetGuiLoop().SetClock(GetSystemClock()); }

    void Step(ULONGLONG ms)
    {
        clock.Advance(ms);
        GetGuiLoop().Pump();
    }

    CManualClock clock{100000};
};
