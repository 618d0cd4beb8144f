#pragma once

// IModelEngine: what the component model needs of the engine that runs a
// schematic. The root module holds it; every component reaches it through
// its parent chain (CInst::GetEngine) and may find none. CSynth implements
// it; the model's tests run over a small stand-in.
//
// Threads: the GUI thread loads, edits and redraws; the audio and device
// threads start propagation waves as well, so the id counter is atomic.

#include "model/FeedbackLimits.h"
#include "model/StateData.h"
#include "platform/Geometry.h"
#include "platform/Handles.h"

#include <atomic>
#include <memory>

class CBitmapTable;
class CInst;
class CInstCustom;
class CMutex;
class CProgressCounter;
class CTimedEventBase;

class IModelEngine {
public:
    // ---- Loading ---------------------------------------------------------------
    // While a schematic loads, components that need it queue for Initialise,
    // which the engine runs once the load is complete.
    virtual bool IsLoading() const = 0;
    virtual void SetLoading(bool loading) = 0;
    virtual void QueueForInit(CInst* component) = 0;

    // ---- Redraws ---------------------------------------------------------------
    // Counted: redraws stay off until every suspension is resumed.
    virtual void SuspendRedraws() = 0;
    virtual void ResumeRedraws() = 0;
    virtual int GetRedrawSuspendCount() const = 0;
    // Queues a rectangle of a module (grid units, relative to it; empty: all
    // of it) for the window's next redraw.
    virtual void AddDirtyRect(CInst* module, const RectF& rect, bool merge) = 0;
    // A component left the schematic: drop it from the redraw bookkeeping.
    virtual void ForgetDirtyModule(CInst* component) = 0;
    // "Animate modules": a module switching panels grows or shrinks in
    // steps of "Module animation speed" grid units (scaled by its area).
    virtual bool IsModuleAnimationOn() const = 0;
    virtual int GetModuleAnimationSpeed() const = 0;

    // ---- Drawing -----------------------------------------------------------------
    // Held while a module's inside is drawn; the central tickers hold it
    // while they step the displays.
    virtual void LockView() = 0;
    virtual void UnlockView() = 0;
    // Set by the editor while it draws a schematic without decorations:
    // modules then leave out their marks, buttons and connectors.
    virtual bool IsPlainDrawing() const = 0;

    // ---- Propagation waves -------------------------------------------------------
    // The next run-time id (RunTimeId.h) of the engine's counter, which also
    // serves the engine as its compile generation. Every wave draws one, so
    // the counter is held here rather than behind a call; atomic: the GUI,
    // audio and device threads draw ids at once.
    int NewRunTimeId() { return static_cast<int>(m_runTimeIds.fetch_add(1, std::memory_order_relaxed) + 1); }
    int GetRunTimeIdCounter() const { return static_cast<int>(m_runTimeIds.load()); }
    virtual TriggerLimitMode GetTriggerLimitMode() const = 0;
    // Raised while an output with two or more links sends a trigger.
    virtual void RaiseMultiLinkTriggerDepth() = 0;
    virtual void LowerMultiLinkTriggerDepth() = 0;
    virtual int GetMultiLinkTriggerDepth() const = 0;

    // ---- Timed events ------------------------------------------------------------
    // The time stamp for new timed events, in engine seconds.
    virtual double GetEngineTime() const = 0;
    // Queues the event on the GUI heap; it fires on the GUI thread.
    virtual void ScheduleGuiEvent(std::unique_ptr<CTimedEventBase> event) = 0;

    // ---- Export ------------------------------------------------------------------
    // The counter of a running export, registered by the counter itself.
    virtual CProgressCounter* GetProgressCounter() const = 0;
    virtual void SetProgressCounter(CProgressCounter* counter) = 0;
    // Raised by the exporters: modules marked as left out of exports are
    // written as empty slots.
    virtual bool IsExportFilterRaised() const = 0;

    // ---- Shared state ------------------------------------------------------------
    // Guards the element-wise sums of float lists.
    virtual CMutex& GetArrayMutex() = 0;
    // Held while the model reads what the audio paths write (the probes); the
    // audio paths hold it for a block (EngineMutex).
    virtual void LockAudio() = 0;
    virtual void UnlockAudio() = 0;
    // Set from the start of the engine's teardown.
    virtual bool IsClosing() const = 0;
    virtual CInstCustom* GetRootModule() const = 0;
    // The module the schematic window shows; the root module at first.
    virtual CInstCustom* GetViewedModule() const = 0;
    // The editor window follows the size of the module GUI port's panel.
    virtual void ResizeToModuleGui(CInst* port) = 0;
    // The window that shows the viewed module (the parent of native controls
    // over it), null without one.
    virtual HWND GetViewWindow() const = 0;
    // The view source (a module GUI port or a view window) that delivers the
    // mouse event being handled; window-area answers from it are preferred.
    virtual CInst* GetMouseSource() const = 0;
    virtual void SetMouseSource(CInst* source) = 0;
    // The two components the editor compares while it keeps copies of a
    // module alike (second: the other one), marked in the module history;
    // null when there is none. Searches only compare them with the
    // components they meet, so a pointer that outlived its component is
    // never followed.
    virtual CInst* GetFocusComponent(bool /*second*/) const { return nullptr; }
    // A change of the component's state made in its window (colour swatch,
    // colour dialog) as a step to undo: the schematic window keeps the
    // component's current state and applies the new one. An engine without
    // a schematic window records and applies nothing.
    virtual void RecordStateChange(CInst* /*component*/, std::unique_ptr<CStateData> /*state*/) {}
    // The schematic's shared images; null for an engine without a table
    // (its components use GlobalBitmapTable). While references are off (a
    // module being copied or written to a module file) bitmap components
    // save their images inline instead of by index.
    virtual CBitmapTable* GetBitmapTable() { return nullptr; }
    virtual bool AreBitmapTableRefsEnabled() const { return false; }

protected:
    ~IModelEngine() = default;

private:
    std::atomic<unsigned int> m_runTimeIds{0};
};

// Holds the engine's audio lock for a scope; nothing without an engine.
class CAudioLock {
public:
    explicit CAudioLock(IModelEngine* engine) : m_engine(engine)
    {
        if (m_engine)
            m_engine->LockAudio();
    }
    ~CAudioLock()
    {
        if (m_engine)
            m_engine->UnlockAudio();
    }
    CAudioLock(const CAudioLock&) = delete;
    CAudioLock& operator=(const CAudioLock&) = delete;

private:
    IModelEngine* m_engine; // borrowed; may be null
};

// Holds the engine's view lock for a scope; nothing without an engine.
class CViewLock {
public:
    explicit CViewLock(IModelEngine* engine) : m_engine(engine)
    {
        if (m_engine)
            m_engine->LockView();
    }
    ~CViewLock()
    {
        if (m_engine)
            m_engine->UnlockView();
    }
    CViewLock(const CViewLock&) = delete;
    CViewLock& operator=(const CViewLock&) = delete;

private:
    IModelEngine* m_engine; // borrowed; may be null
};
