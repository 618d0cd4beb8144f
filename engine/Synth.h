#pragma once

// CSynth: the engine of one plug-in instance.
//
// Minimal form: only the state that the component model reads and writes
// (run-time ids, trigger-limit mode, multi-link trigger depth, the loading
// mark and its init queue, the redraw-suspend count, the array mutex, the
// viewed module). The engine work completes the class.

#include "model/InstTypes.h"
#include "platform/Sync.h"

#include <atomic>
#include <vector>

class CSynth {
public:
    // The next run-time id; the counter also serves as the compile
    // generation. Atomic: the GUI, audio and device threads draw ids at once.
    int NewRunTimeId()
    {
        return static_cast<int>(m_runTimeIds.fetch_add(1, std::memory_order_relaxed) + 1);
    }

    bool IsClosing() const { return m_closing.load(); }
    void SetClosing(bool closing) { m_closing = closing; }

    // The run state's trigger-limit mode; 1 selects the high feedback limits.
    int GetTriggerLimitMode() const { return m_triggerLimitMode.load(); }
    void SetTriggerLimitMode(int mode) { m_triggerLimitMode = mode; }

    // Raised while an output with two or more links sends a trigger.
    void RaiseMultiLinkTriggerDepth() { ++m_multiLinkTriggerDepth; }
    void LowerMultiLinkTriggerDepth() { --m_multiLinkTriggerDepth; }
    int GetMultiLinkTriggerDepth() const { return m_multiLinkTriggerDepth; }

    // While a schematic loads, components that need it queue for Initialise.
    bool IsLoading() const { return m_loading; }
    void SetLoading(bool loading) { m_loading = loading; }
    void QueueForInit(CInst* component) { m_initQueue.push_back(component); }
    const std::vector<CInst*>& GetInitQueue() const { return m_initQueue; }

    void SuspendRedraws() { ++m_redrawSuspendCount; }
    void ResumeRedraws() { --m_redrawSuspendCount; }
    int GetRedrawSuspendCount() const { return m_redrawSuspendCount; }

    // Guards the element-wise sums of float lists.
    CMutex& GetArrayMutex() { return m_arrayMutex; }

    CInstCustom* GetViewedModule() const { return m_viewedModule; }
    void SetViewedModule(CInstCustom* module) { m_viewedModule = module; }

    // A component left the schematic: drop it from the redraw bookkeeping.
    void ForgetDirtyModule(CInst* /*component*/) {}

private:
    std::atomic<unsigned int> m_runTimeIds{0};
    std::atomic<bool> m_closing{false};
    std::atomic<int> m_triggerLimitMode{0};
    int m_multiLinkTriggerDepth = 0; // per wave; a wave never crosses threads
    bool m_loading = false;
    std::vector<CInst*> m_initQueue; // borrowed
    int m_redrawSuspendCount = 0;
    CMutex m_arrayMutex;
    CInstCustom* m_viewedModule = nullptr; // borrowed
};
