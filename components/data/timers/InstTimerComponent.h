#pragma once

// CInstTimerComponent: the base of components that step on a Windows timer
// of their own (the slide, the custom timer). The timer runs on the loop of
// the thread that starts it; every tick holds the engine's view lock. The
// timer stops when the component is removed or destroyed and when the
// plug-in is about to close; it starts again only when the component asks.

#include "engine/WindowsTimer.h"
#include "model/Inst.h"
#include "sound/EngineListeners.h"

#include <memory>

class CInstTimerComponent : public CInst, public IWindowsTimer, public IAboutToCloseListener {
public:
    CInstTimerComponent(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstTimerComponent() override;

    void DetachLinks() override;
    void AttachLinks() override;
    void OnRemoved() override;
    // A tick without a running timer shows an error and changes nothing.
    void OnTimer() override;
    void OnAboutToClose() override { StopTimer(); }

    bool IsTimerRunning() const { return m_timer != nullptr; }
    UINT GetTimerPeriod() const { return m_timer ? m_timer->GetElapse() : 0; }

protected:
    void StartTimer(UINT milliseconds);
    void StopTimer() { m_timer.reset(); }
    // One tick of the running timer, under the view lock.
    virtual void OnTick() = 0;

private:
    std::unique_ptr<CWindowsTimer> m_timer; // none while stopped
};
