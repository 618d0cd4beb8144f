// The engine's listener registries: registration, and the notifications that
// walk them in registration order.

#include "engine/Synth.h"

#include "engine/SynthListenerSide.h"
#include "engine/SynthRunState.h"
#include "engine/presets/InstPresetManager.h"
#include "model/Inst.h"
#include "platform/MessageLoop.h"
#include "sound/EngineMutex.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// At most this many pending messages are pumped between two rounds of
// asking the about-to-close listeners whether they are still busy.
constexpr int kMessagesPerBusyRound = 10;
// How long the close waits for busy listeners at most: a schematic that
// holds the close and never lets go must not hang the host's close.
constexpr ULONGLONG kMostBusyWaitMs = 5000;

} // namespace

IEngineListeners& CSynth::GetListenerSide()
{
    return *m_listenerSide;
}

// ---- Loading and closing -----------------------------------------------------------

void CSynth::NotifyAboutToClose()
{
    Listeners<IAboutToCloseListener>().Notify([](IAboutToCloseListener* listener) { listener->OnAboutToClose(); });
    auto anyBusy = [this] {
        const auto& listeners = GetListeners<IAboutToCloseListener>().Items();
        return std::any_of(listeners.begin(), listeners.end(),
                           [](IAboutToCloseListener* listener) { return listener->IsBusy(); });
    };
    CMessageLoop& loop = GetGuiLoop();
    const ULONGLONG start = loop.GetClock().NowMs();
    while (anyBusy() && loop.GetClock().NowMs() - start < kMostBusyWaitMs) {
        if (!loop.HasPending(WM_TIMER)) {
            // Nothing to run yet: the timers' time has to come.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        for (int i = 0; i < kMessagesPerBusyRound && loop.HasPending(WM_TIMER); ++i)
            loop.PumpOne(WM_TIMER);
    }
}

void CSynth::InitialiseLoadedComponents()
{
    // Initialise may queue further components: index, not iterators.
    for (std::size_t i = 0; i < m_initQueue.size(); ++i)
        m_initQueue[i]->Initialise();
}

void CSynth::NotifyAfterLoad()
{
    Listeners<IAfterLoadListener>().Notify([](IAfterLoadListener* listener) { listener->OnAfterLoad(); });
}

// ---- Teaching goals -----------------------------------------------------------------

void CSynth::AddTeachingGoal(ITeachingGoal* goal)
{
    m_teachingGoals.Add(goal);
    UpdateGoalProgress();
}

void CSynth::RemoveTeachingGoal(ITeachingGoal* goal)
{
    m_teachingGoals.Remove(goal);
    UpdateGoalProgress();
}

void CSynth::UpdateGoalProgress()
{
    if (!GetRunState().m_loading.load())
        m_teachingGoals.NotifyProgress();
}

// ---- Devices and sound processes ------------------------------------------------------

void CSynth::NotifyAudioDevicesChanged()
{
    Listeners<IAudioDeviceListener>().Notify([](IAudioDeviceListener* listener) { listener->OnAudioDevicesChanged(); });
}

void CSynth::NotifyAudioDriverChanged()
{
    Listeners<IAudioDeviceListener>().Notify([](IAudioDeviceListener* listener) { listener->OnAudioDriverChanged(); });
}

void CSynth::NotifyMainSoundProcessListeners()
{
    Listeners<IMainSoundProcessListener>().Notify(
        [](IMainSoundProcessListener* listener) { listener->OnMainSoundProcessChanged(); });
}

void CSynth::NotifyMidiInputListeners()
{
    Listeners<IMidiInputListener>().Notify([](IMidiInputListener* listener) { listener->OnMidiInputsChanged(); });
}

void CSynth::NotifyMidiOutputListeners()
{
    Listeners<IMidiOutputListener>().Notify([](IMidiOutputListener* listener) { listener->OnMidiOutputsChanged(); });
}

void CSynth::NotifyPreCompileListeners()
{
    Listeners<IPreCompileListener>().Notify([](IPreCompileListener* listener) { listener->OnPreCompile(); });
}

// ---- Stream end points and buffered inputs ----------------------------------------------
// The audio paths walk these lists around every block under EngineMutex,
// which the changes take as well (CSynth::AddListener).

void CSynth::BroadcastBlockRendered(int count)
{
    CEngineLock lock;
    Listeners<IStreamEndPoint>().NotifyLocked([count](IStreamEndPoint* endPoint) { endPoint->OnBlockRendered(count); });
}

void CSynth::BroadcastBlockStart(int count)
{
    CEngineLock lock;
    Listeners<IStreamEndPoint>().NotifyLocked([count](IStreamEndPoint* endPoint) { endPoint->OnBlockStart(count); });
}

void CSynth::BroadcastBlockEnd(int count)
{
    CEngineLock lock;
    Listeners<IStreamEndPoint>().NotifyLocked([count](IStreamEndPoint* endPoint) { endPoint->OnBlockEnd(count); });
}

void CSynth::NotifyBufferedInputs(int count)
{
    CEngineLock lock;
    Listeners<IBufferedInput>().NotifyLocked([count](IBufferedInput* input) { input->OnBlockStart(count); });
}

void CSynth::RefreshPresetManagers()
{
    // A copy: a refresh may add or remove managers.
    const std::vector<CInstPresetManager*> managers = GetListeners<CInstPresetManager>().Items();
    for (CInstPresetManager* manager : managers)
        manager->Refresh();
}
