#pragma once

// The components that ask for panel repaints and keep their rate in check.
// CInstDrawInvalidate (132) asks for the whole view, CInstDrawInvalidateArea
// (131) for one area of it; both sit anywhere in a View chain and pass
// every View call through. CInstRedrawLimiter (478) lets triggers through
// at most once per 10 ms tick; CInstRedrawsSuspended (477) tells whether
// the engine holds repaints back (its busy count).
//
// A request is dropped without an engine or while the engine is busy; it
// waits for the next tick while MIDI or automation is being delivered
// (ExternalInputActive), and is sent at once otherwise. At the tick a
// waiting repaint is sent when the engine is idle and, in the plug-in run
// modes, the editor is open. Repaint requests and the limiter's trigger go
// out under the engine's view lock, so they never land inside a render.
//
// Threads: triggers come on whatever thread delivers them (other threads
// while ExternalInputActive is set), ticks on the GUI thread; the flags
// that both touch are atomics.

#include "engine/InstDrawRedraw.h"
#include "engine/InstTickers.h"

#include <atomic>

// The base of the two invalidate components: the pacing of CInstDrawRedraw
// and the input whose Boolean asks for every repaint at once.
class CInstInvalidateBase : public CInstDrawRedraw {
public:
    using CInstDrawRedraw::CInstDrawRedraw;

    void Initialise() override;
    void OnInputLinksChanged(short index) override;
    bool IsImmediate() const { return m_immediate; }

protected:
    // The input whose Boolean is the immediate flag.
    virtual short ImmediateInput() const = 0;

    std::atomic<bool> m_immediate{false};
};

class CInstDrawInvalidate : public CInstInvalidateBase {
public:
    static constexpr short kTypeId = 132;
    using CInstInvalidateBase::CInstInvalidateBase;

    void L2R_TriggerId(int id, short index) override;
    void Redraw() override;

protected:
    short ImmediateInput() const override { return 2; }
};

class CInstDrawInvalidateArea : public CInstInvalidateBase {
public:
    static constexpr short kTypeId = 131;
    using CInstInvalidateBase::CInstInvalidateBase;

    void L2R_TriggerId(int id, short index) override;
    void Redraw() override;
    const RectF& GetStoredRect() const { return m_stored; }

protected:
    short ImmediateInput() const override { return 3; }

private:
    RectF m_stored{0, 0, 0, 0};
    bool m_waiting = false; // the stored rectangle is to be merged with the area at the repaint
};

class CInstRedrawLimiter : public CInstTicker10 {
public:
    static constexpr short kTypeId = 478;
    using CInstTicker10::CInstTicker10;

    void L2R_TriggerId(int id, short index) override;
    void OnTick() override;

private:
    void Fire();

    std::atomic<bool> m_throttled{false};
    std::atomic<bool> m_pending{false};
};

class CInstRedrawsSuspended : public CInst {
public:
    static constexpr short kTypeId = 477;
    using CInst::CInst;

    bool R2L_GetBoolean(int id, short index) override;
};
