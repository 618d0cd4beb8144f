/*
 * Answers the model from public fields: a getter returns what its field holds, and a call from the
 * model changes a field or appends to a vector. A test therefore sets fields before it runs model
 * code and reads them afterwards. Paired calls, such as suspend and resume or lock and unlock,
 * move one counter up and down, so a counter back at 0 means the pairs balanced. Records pile up
 * until the test clears them.
 */
#pragma once

// The engine the component-model tests run over: every state the model
// reads is a field the test sets, and what the model hands over (queued
// components, GUI events, forgotten components) is recorded. No scheduler,
// no timer, no audio.

#include "model/ModelEngine.h"
#include "model/TimedEventBase.h"
#include "platform/Sync.h"

#include <functional>
#include <memory>
#include <vector>

namespace qmtest {

class FakeModelEngine : public IModelEngine {
public:
    int editorResizes = 0;
    HWND viewWindow = nullptr;
    CInst* mouseSource = nullptr;
    // Index 0 answers GetFocusComponent(false), index 1 answers GetFocusComponent(true).
    CInst* focus[2] = {};
    bool IsLoading() const override { return loading; }
    void SetLoading(bool value) override { loading = value; }
    // Only records the pointer: a component queued twice appears twice, and the test itself has to
    // do any initialising.
    void QueueForInit(CInst* component) override { initQueue.push_back(component); }
    void SuspendRedraws() override { ++redrawSuspensions; }
    // There is no floor: a resume without a suspend leaves -1, which GetRedrawSuspendCount then
    // reports to the model.
    void ResumeRedraws() override { --redrawSuspensions; }
    // Entries for the component in dirtyRects stay there.
    void ForgetDirtyModule(CInst* component) override { forgotten.push_back(component); }
    int GetRedrawSuspendCount() const override { return redrawSuspensions; }
    void AddDirtyRect(CInst* module, const RectF& rect, bool /*merge*/) override
    {
        // Stored before the hook runs, so the hook already finds this rectangle last in
        // dirtyRects. Rectangles are never merged, whatever the caller asks: two calls give two
        // entries.
        dirtyRects.emplace_back(module, rect);
        if (onDirtyRect)
            onDirtyRect(module, rect);
    }
    bool IsModuleAnimationOn() const override { return animateModules; }
    int GetModuleAnimationSpeed() const override { return moduleAnimationSpeed; }
    TriggerLimitMode GetTriggerLimitMode() const override { return triggerLimitMode; }
    void RaiseMultiLinkTriggerDepth() override { ++multiLinkTriggerDepth; }
    void LowerMultiLinkTriggerDepth() override { --multiLinkTriggerDepth; }
    int GetMultiLinkTriggerDepth() const override { return multiLinkTriggerDepth; }
    double GetEngineTime() const override { return time; }
    // Takes ownership; the event is held but not run, and is destroyed with guiEvents.
    void ScheduleGuiEvent(std::unique_ptr<CTimedEventBase> event) override { guiEvents.push_back(std::move(event)); }
    CProgressCounter* GetProgressCounter() const override { return progressCounter; }
    void SetProgressCounter(CProgressCounter* counter) override { progressCounter = counter; }
    bool IsExportFilterRaised() const override { return exportFilter; }
    CMutex& GetArrayMutex() override { return arrayMutex; }
    // Counts without blocking: two locks and one unlock leave 1.
    void LockAudio() override { ++audioLocks; }
    void UnlockAudio() override { --audioLocks; }
    void LockView() override { ++viewLocks; }
    void UnlockView() override { --viewLocks; }
    bool IsPlainDrawing() const override { return plainDrawing; }
    bool IsClosing() const override { return closing; }
    CInstCustom* GetRootModule() const override { return rootModule; }
    CInstCustom* GetViewedModule() const override { return viewedModule; }
    void ResizeToModuleGui(CInst* /*port*/) override { ++editorResizes; }
    HWND GetViewWindow() const override { return viewWindow; }
    CInst* GetFocusComponent(bool second) const override { return focus[second ? 1 : 0]; }
    CInst* GetMouseSource() const override { return mouseSource; }
    void SetMouseSource(CInst* source) override { mouseSource = source; }

    bool loading = false;
    std::vector<CInst*> initQueue;
    int redrawSuspensions = 0;
    std::vector<CInst*> forgotten;
    std::vector<std::pair<CInst*, RectF>> dirtyRects;
    std::function<void(CInst*, const RectF&)> onDirtyRect; // called after each AddDirtyRect
    bool animateModules = true;
    int moduleAnimationSpeed = 3;
    TriggerLimitMode triggerLimitMode = TriggerLimitMode::Normal;
    int multiLinkTriggerDepth = 0;
    // Stands still until the test changes it.
    double time = 0.0;
    std::vector<std::unique_ptr<CTimedEventBase>> guiEvents;
    CProgressCounter* progressCounter = nullptr;
    bool exportFilter = false;
    CMutex arrayMutex;
    int audioLocks = 0;
    int viewLocks = 0;
    bool plainDrawing = false;
    bool closing = false;
    CInstCustom* rootModule = nullptr;   // borrowed
    CInstCustom* viewedModule = nullptr; // borrowed
};

} // namespace qmtest
