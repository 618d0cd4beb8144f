// The engine's listener registries: registration, and the notifications that
// walk them in registration order.

#include "engine/Synth.h"

#include "engine/EngineMutex.h"
#include "engine/presets/InstPresetManager.h"
#include "model/Inst.h"
#include "platform/MessageLoop.h"

#include <algorithm>

namespace {

// The engine's add and remove operation for each listener interface.
template <class I>
struct SynthRegistration;

#define QM_SYNTH_REGISTRATION(Interface, AddOperation, RemoveOperation)                                                \
    template <>                                                                                                        \
    struct SynthRegistration<Interface> {                                                                              \
        static void Add(CSynth& synth, Interface* listener) { synth.AddOperation(listener); }                          \
        static void Remove(CSynth& synth, Interface* listener) { synth.RemoveOperation(listener); }                    \
    };

QM_SYNTH_REGISTRATION(IAboutToCloseListener, AddAboutToCloseListener, RemoveAboutToCloseListener)
QM_SYNTH_REGISTRATION(IAfterLoadListener, AddAfterLoadListener, RemoveAfterLoadListener)
QM_SYNTH_REGISTRATION(IAudioDeviceListener, AddAudioDeviceListener, RemoveAudioDeviceListener)
QM_SYNTH_REGISTRATION(ISampleRateListener, AddSampleRateListener, RemoveSampleRateListener)
QM_SYNTH_REGISTRATION(IMidiInputListener, AddMidiInputListener, RemoveMidiInputListener)
QM_SYNTH_REGISTRATION(IMidiOutputListener, AddMidiOutputListener, RemoveMidiOutputListener)
QM_SYNTH_REGISTRATION(IPreCompileListener, AddPreCompileListener, RemovePreCompileListener)
QM_SYNTH_REGISTRATION(IStreamEndPoint, AddStreamEndPoint, RemoveStreamEndPoint)
QM_SYNTH_REGISTRATION(IBufferedInput, AddBufferedInput, RemoveBufferedInput)
QM_SYNTH_REGISTRATION(IMainSoundProcessListener, AddMainSoundProcessListener, RemoveMainSoundProcessListener)

#undef QM_SYNTH_REGISTRATION

// At most this many pending messages are pumped between two rounds of
// asking the about-to-close listeners whether they are still busy.
constexpr int kMessagesPerBusyRound = 10;

} // namespace

template <class I>
void CSynthListener<I>::Register()
{
    if (m_synth)
        SynthRegistration<I>::Add(*m_synth, static_cast<I*>(this));
}

template <class I>
void CSynthListener<I>::Unregister()
{
    if (m_synth)
        SynthRegistration<I>::Remove(*m_synth, static_cast<I*>(this));
}

template class CSynthListener<IAboutToCloseListener>;
template class CSynthListener<IAfterLoadListener>;
template class CSynthListener<IAudioDeviceListener>;
template class CSynthListener<ISampleRateListener>;
template class CSynthListener<IMidiInputListener>;
template class CSynthListener<IMidiOutputListener>;
template class CSynthListener<IPreCompileListener>;
template class CSynthListener<IStreamEndPoint>;
template class CSynthListener<IBufferedInput>;
template class CSynthListener<IMainSoundProcessListener>;

// ---- Loading and closing -----------------------------------------------------------

void CSynth::NotifyAboutToClose()
{
    m_aboutToClose.Notify([](IAboutToCloseListener* listener) { listener->OnAboutToClose(); });
    auto anyBusy = [this] {
        const auto& listeners = m_aboutToClose.Items();
        return std::any_of(listeners.begin(), listeners.end(),
                           [](IAboutToCloseListener* listener) { return listener->IsBusy(); });
    };
    CMessageLoop& loop = GetGuiLoop();
    while (anyBusy())
        for (int i = 0; i < kMessagesPerBusyRound && loop.HasPending(WM_TIMER); ++i)
            loop.PumpOne(WM_TIMER);
}

void CSynth::InitialiseLoadedComponents()
{
    // Initialise may queue further components: index, not iterators.
    for (std::size_t i = 0; i < m_initQueue.size(); ++i)
        m_initQueue[i]->Initialise();
}

void CSynth::NotifyAfterLoad()
{
    m_afterLoad.Notify([](IAfterLoadListener* listener) { listener->OnAfterLoad(); });
}

// ---- Devices and sound processes ------------------------------------------------------

void CSynth::NotifyAudioDevicesChanged()
{
    m_audioDevice.Notify([](IAudioDeviceListener* listener) { listener->OnAudioDevicesChanged(); });
}

void CSynth::NotifyAudioDriverChanged()
{
    m_audioDevice.Notify([](IAudioDeviceListener* listener) { listener->OnAudioDriverChanged(); });
}

void CSynth::NotifyMainSoundProcessListeners()
{
    m_mainSoundProcess.Notify([](IMainSoundProcessListener* listener) { listener->OnMainSoundProcessChanged(); });
}

void CSynth::NotifyMidiInputListeners()
{
    m_midiInput.Notify([](IMidiInputListener* listener) { listener->OnMidiInputsChanged(); });
}

void CSynth::NotifyMidiOutputListeners()
{
    m_midiOutput.Notify([](IMidiOutputListener* listener) { listener->OnMidiOutputsChanged(); });
}

void CSynth::NotifyPreCompileListeners()
{
    m_preCompile.Notify([](IPreCompileListener* listener) { listener->OnPreCompile(); });
}

// ---- Stream end points and buffered inputs ----------------------------------------------
// The audio paths walk these lists around every block, so they change only
// under EngineMutex, which the blocks hold or take.

void CSynth::AddStreamEndPoint(IStreamEndPoint* endPoint)
{
    CEngineLock lock;
    m_streamEndPoints.Add(endPoint);
}

void CSynth::RemoveStreamEndPoint(IStreamEndPoint* endPoint)
{
    CEngineLock lock;
    // Its code is in the routine, which may write into it by address.
    if (m_streamEndPoints.Contains(endPoint))
        InvalidateSoundCode();
    m_streamEndPoints.Remove(endPoint);
}

void CSynth::AddBufferedInput(IBufferedInput* input)
{
    CEngineLock lock;
    m_bufferedInputs.Add(input);
}

void CSynth::RemoveBufferedInput(IBufferedInput* input)
{
    CEngineLock lock;
    m_bufferedInputs.Remove(input);
}

void CSynth::BroadcastBuildCode(int id, int stage, BYTE* destination, int& size)
{
    m_streamEndPoints.Notify([&](IStreamEndPoint* endPoint) { endPoint->Compile(id, stage, destination, size); });
}

void CSynth::BroadcastCodeGenerated(int id, int& counter)
{
    m_streamEndPoints.Notify([&](IStreamEndPoint* endPoint) { endPoint->AllocateOffsets(id, counter); });
}

void CSynth::BroadcastSoundProcessChanged(int id, CMonoSoundProcess* process)
{
    m_streamEndPoints.Notify([&](IStreamEndPoint* endPoint) { endPoint->InitData(id, process); });
}

void CSynth::BroadcastBlockRendered(int count)
{
    CEngineLock lock;
    m_streamEndPoints.NotifyLocked([count](IStreamEndPoint* endPoint) { endPoint->OnBlockRendered(count); });
}

void CSynth::BroadcastBlockStart(int count)
{
    CEngineLock lock;
    m_streamEndPoints.NotifyLocked([count](IStreamEndPoint* endPoint) { endPoint->OnBlockStart(count); });
}

void CSynth::BroadcastBlockEnd(int count)
{
    CEngineLock lock;
    m_streamEndPoints.NotifyLocked([count](IStreamEndPoint* endPoint) { endPoint->OnBlockEnd(count); });
}

void CSynth::NotifyBufferedInputs(int count)
{
    CEngineLock lock;
    m_bufferedInputs.NotifyLocked([count](IBufferedInput* input) { input->OnBlockStart(count); });
}

// ---- Preset managers ---------------------------------------------------------------------

void CSynth::AddPresetManager(CInstPresetManager* manager)
{
    if (manager)
        m_presetManagers.push_back(manager);
}

void CSynth::RemovePresetManager(CInstPresetManager* manager)
{
    const auto found = std::find(m_presetManagers.begin(), m_presetManagers.end(), manager);
    if (found != m_presetManagers.end())
        m_presetManagers.erase(found);
}

void CSynth::RefreshPresetManagers()
{
    // A copy: a refresh may add or remove managers.
    const std::vector<CInstPresetManager*> managers = m_presetManagers;
    for (CInstPresetManager* manager : managers)
        manager->Refresh();
}
