#pragma once

// FCTimerNotify: the download kit's periodic call on the GUI loop, a
// Windows thread timer of the program's own. OnTimer runs on the thread
// that pumps the loop and may delete the object; the timer ends with the
// object or with StopTimer.

#include "engine/WindowsTimer.h"

#include <memory>

class FCTimerNotify : public IWindowsTimer {
public:
    // (Re)starts the timer with a period in milliseconds.
    void StartTimer(UINT periodMs) { m_timer = std::make_unique<CWindowsTimer>(periodMs, this); }
    void StopTimer() { m_timer.reset(); }
    bool IsTimerRunning() const { return m_timer != nullptr; }

private:
    std::unique_ptr<CWindowsTimer> m_timer;
};
