#pragma once

// CSynthRunState: what an engine needs while a schematic runs and that more
// than one thread touches: the trigger-limit mode of the links' feedback
// guard, the host's playing state and the components that report it, the
// rectangles to redraw per module, the objects the 20 ms GUI timer polls,
// the start time and the cache of user DLLs.

#include "engine/DllCache.h"
#include "engine/TimerCallback.h"
#include "platform/Geometry.h"
#include "platform/Sync.h"
#include "platform/WinTypes.h"

#include <atomic>
#include <list>
#include <map>
#include <memory>
#include <vector>

class CInst;
class CSynth;
class CTimedEventBase;

// What the run state needs of a component that reports the host's playing
// state (the host-playing component).
class IHostPlayingComponent {
public:
    virtual void RaisePlayingPending() = 0;
    virtual void ResetAfterStop() = 0;
    // The component's engine, or null.
    virtual CSynth* GetPlayingSynth() = 0;
    // The value event (Ruby true or false) that carries the new state over
    // the component's value-event output 1, due at time.
    virtual std::unique_ptr<CTimedEventBase> MakePlayingEvent(bool playing, double time) = 0;

protected:
    ~IHostPlayingComponent() = default;
};

class CSynthRunState {
public:
    // The trigger-limit mode from the "Trigger Limit" preference; sets the
    // process-wide feedback limits from it.
    explicit CSynthRunState(int triggerLimitMode);
    CSynthRunState(const CSynthRunState&) = delete;
    CSynthRunState& operator=(const CSynthRunState&) = delete;

    int GetTriggerLimitMode() const { return m_triggerLimitMode.load(); }
    // Stores the mode and sets the process-wide feedback limits: the last
    // run state constructed or set decides for every engine.
    void SetTriggerLimitMode(int mode);

    // Under EngineMutex. A change clears the all-sound-off latch and queues
    // one value event per host-playing component.
    void SetPlaying(bool playing);
    bool IsPlaying() const { return m_hostPlaying.load(); }
    void ResetPlayingComponents();
    void AddPlayingComponent(IHostPlayingComponent* component);
    void RemovePlayingComponent(IHostPlayingComponent* component);

    bool IsAllSoundOffLatched() const { return m_allSoundOffLatch.load(); }
    // Set when the DSP code component rewrote the stage numbers of code
    // loaded from an old file.
    void SetStageNumbersUpgraded() { m_stageNumbersUpgraded = true; }
    bool AreStageNumbersUpgraded() const { return m_stageNumbersUpgraded.load(); }
    void SetAllSoundOffLatch(bool set) { m_allSoundOffLatch = set; }
    // Raised while a preset manager changes the program; returns the
    // previous state, which the manager puts back.
    bool SetProgramChanging(bool changing) { return m_programChanging.exchange(changing); }
    bool IsProgramChanging() const { return m_programChanging.load(); }

    // Any thread. False for null; removal takes every occurrence.
    bool AddDeferredItem(ITimerCallback* item);
    bool RemoveDeferredItem(ITimerCallback* item);
    // GUI thread, every 20 ms: polls each item in order and drops those
    // that answer true (they are not deleted).
    void PollDeferredItems();
    std::size_t DeferredItemCount() const;

    CDllCache& GetDllCache() { return m_dllCache; }
    // Seconds since the epoch at construction.
    LONGLONG GetStartTime() const { return m_startTime; }
    // Moves the start, from which goal completion times count.
    void SetStartTime(LONGLONG seconds) { m_startTime = seconds; }

    // Guards the dirty rectangles and the engine's dirty-module set; a leaf
    // lock, held only while they are copied or changed.
    CMutex m_mutex;
    std::map<CInst*, std::vector<RectF>> m_dirtyRects; // under m_mutex

    std::atomic<bool> m_loading{false};        // dirty rectangles ignored meanwhile
    std::atomic<bool> m_countingFilter{false}; // counts skip excluded components
    std::atomic<bool> m_exporting{false};
    // Used by the schematic window.
    std::list<void*> m_editorList;
    // The components the toolbox offers for the editor's selection, one per
    // kind (CSchematicModifier::CollectDistinctComponents fills it).
    std::vector<CInst*> m_selectionComponents;
    BYTE m_editorByte = 0;

private:
    std::atomic<int> m_triggerLimitMode;
    std::vector<IHostPlayingComponent*> m_playingComponents; // borrowed, under EngineMutex
    std::atomic<bool> m_allSoundOffLatch{false};
    std::atomic<bool> m_stageNumbersUpgraded{false};
    std::atomic<bool> m_programChanging{false};
    std::atomic<bool> m_hostPlaying{false};
    CDllCache m_dllCache;
    LONGLONG m_startTime;

    // Held across every poll, so that an item removed on another thread is
    // not polled afterwards. Recursive: a poll may add or remove items. Polls
    // run on the GUI thread holding no other lock (EngineMutex.h).
    mutable CMutex m_deferredMutex;
    std::vector<ITimerCallback*> m_deferredItems; // borrowed, under m_deferredMutex
};
