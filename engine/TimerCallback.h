#pragma once

// An object that a GUI timer polls until it is done (the run state's
// deferred items, polled every 20 ms).

class ITimerCallback {
public:
    virtual ~ITimerCallback() = default;
    // True: done, drop me.
    virtual bool OnTimer() { return false; }
};
