#pragma once

// CInstTickerBase<N>: the base of components that tick every N ms (10, 25
// or 40) on the GUI thread through the central ticker of that period. A
// ticker ticks while it is attached to a module with an engine; it stops
// when it is detached, removed, destroyed or told that the plug-in is
// about to close. Each tick fires a trigger on its first output.

#include "engine/WindowsTicker.h"
#include "model/Inst.h"
#include "sound/EngineListeners.h"

template <int N>
class CInstTickerBase : public CInst, public IWindowsTicker<N>, public IAboutToCloseListener {
public:
    CInstTickerBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstTickerBase() override;

    void DetachLinks() override;
    void AttachLinks() override;
    // Stop and start ticking.
    void OnRemoved() override;
    void OnInserted() override;
    void OnTick() override;
    void OnAboutToClose() override;

    void StartTicking();
    void StopTicking();
    bool IsTicking() const { return m_ticking; }

private:
    // Both attach paths start ticking (AttachLinks and OnInserted); one
    // registration stays one.
    bool m_ticking = false;
};

extern template class CInstTickerBase<10>;
extern template class CInstTickerBase<25>;
extern template class CInstTickerBase<40>;
