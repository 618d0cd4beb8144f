#pragma once

// Makes the test's thread the pumper of the process's GUI loop on a manual
// clock: the library's GUI thread is stopped, the loop reads the test's
// clock, and windows stay headless even where a display is reachable. The
// destructor pumps what is left and puts the system clock back.

#include "platform/Clock.h"
#include "platform/GuiThread.h"
#include "platform/MessageLoop.h"
#include "platform/NativeWindows.h"

class CGuiLoopScope {
public:
    explicit CGuiLoopScope(ULONGLONG startMs = 1000) : clock(startMs)
    {
        StopGuiThread();
        qm::DisableNativeWindows();
        GetGuiLoop().SetClock(clock);
    }
    ~CGuiLoopScope()
    {
        GetGuiLoop().Pump();
        GetGuiLoop().SetClock(GetSystemClock());
    }
    CGuiLoopScope(const CGuiLoopScope&) = delete;
    CGuiLoopScope& operator=(const CGuiLoopScope&) = delete;

    // Moves the clock and pumps once.
    int Step(ULONGLONG ms)
    {
        clock.Advance(ms);
        return GetGuiLoop().Pump();
    }
    int Pump() { return GetGuiLoop().Pump(); }

    CManualClock clock;
};
