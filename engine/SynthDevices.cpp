// The engine's audio drivers outside a plug-in: the ASIO components'
// slots, starting and stopping the driver they chose, and rendering the
// driver's blocks through the ASIO output's routine.

#include "engine/SchematicView.h"
#include "engine/Synth.h"
#include "sound/EngineMutex.h"
#include "sound/devices/AsioHost.h"
#include "sound/devices/CpuMeter.h"
#include "sound/devices/DirectSoundHost.h"

#include "asm/CrashRecord.h"
#include "model/RunMode.h"
#include "platform/Time.h"
#include "sound/devices/InstStreamAsio.h"
#include "sound/devices/InstStreamDirectSound.h"

#include <chrono>
#include <cstring>

namespace {

// How long a driver's block waits for the engine: far longer than anything
// holds it while audio runs, far shorter than a driver's watchdog.
constexpr DWORD kDriverLockWaitMs = 200;

} // namespace

// The order of the tests is a ranking: a plug-in's output wins, then the ASIO output, then the
// DirectSound one. The driver state is shared between engines, so a driver's output counts here
// when that driver runs and this engine is its active one. On null, Rebuild compiles nothing.
IAudioOutputProcessing* CSynth::GetActiveOutput() const
{
    if (m_vstPorts.audioOutput)
        return m_vstPorts.audioOutput;
    if (AudioDriverState.load() == adsAsio && AsioGetActiveEngine() == this && m_asioOutput)
        return m_asioOutput;
    if (AudioDriverState.load() == adsDirectSound && DirectSoundGetActiveEngine() == this && m_directSoundOutput)
        return m_directSoundOutput;
    return nullptr;
}

// Fills the slot alone. A driver that is already running keeps the ActiveAsioInput it got from
// StartAsio, so the new component takes effect at the next start.
void CSynth::SetAsioInput(CInstStreamAsioIn* input)
{
    CEngineLock lock;
    m_asioInput = input;
}

void CSynth::ForgetAsioInput(CInstStreamAsioIn* input)
{
    CEngineLock lock;
    if (m_asioInput != input)
        return;
    m_asioInput = nullptr;
    if (ActiveAsioInput == input)
        ActiveAsioInput = nullptr;
    // The routine reads the component's channel buffers by address.
    InvalidateSoundCode();
}

void CSynth::SetAsioOutput(CInstStreamAsioOut* output)
{
    CEngineLock lock;
    m_asioOutput = output;
}

void CSynth::ForgetAsioOutput(CInstStreamAsioOut* output)
{
    CEngineLock lock;
    if (m_asioOutput != output)
        return;
    // Both pointers are cleared under the lock that RenderAsioBlock holds during its block, so no
    // block is halfway through using the output. The next one finds ActiveAsioOutput null and
    // writes silence.
    m_asioOutput = nullptr;
    if (ActiveAsioOutput == output)
        ActiveAsioOutput = nullptr;
}

// When there is an output component it decides alone, even if its answer is no. The input is asked
// when there is no output component.
bool CSynth::HasAsioSelection() const
{
    if (m_asioOutput)
        return m_asioOutput->HasDriverChosen();
    return m_asioInput && m_asioInput->HasDriverChosen();
}

// The output comes first but does not shut the input out: with nothing chosen in the output and
// driver 2 chosen in the input, the result is 2.
int CSynth::GetAsioDeviceIndex() const
{
    if (m_asioOutput && m_asioOutput->HasDriverChosen())
        return m_asioOutput->GetSelectedIndex();
    if (m_asioInput && m_asioInput->HasDriverChosen())
        return m_asioInput->GetSelectedIndex();
    return -1;
}

// Opens the driver chosen in one selector and brings the other selector into line with it. With
// useInputSelection the index comes from the input if there is one, otherwise from the output. If
// the driver already runs, the clock setting at the end is the one thing left to do.
void CSynth::StartAsio(bool useInputSelection)
{
    if (IsPluginRunMode() || (!m_asioInput && !m_asioOutput))
        return;
    // The other engine is stopped before the locks below are taken, so this engine does not hold
    // its own m_mutex while it waits for the other's. Passing false keeps the other engine's
    // selections.
    if (AudioDriverState.load() == adsAsio && AsioGetActiveEngine() != this)
        if (IAudioDriverEngine* other = AsioGetActiveEngine())
            other->StopAsio(false);
    if (AudioDriverState.load() == adsDirectSound)
        StopDirectSoundStream();
    ClearGeneratedCodeCrashRecord();
    // A driver that fails says so once the locks below are released.
    const CAsioErrorsAfterLocks errors;
    {
        // m_mutex comes before the engine lock, as in StopAsio. Taking them the other way round on
        // another thread could deadlock with either method.
        CSingleLock driverLock(&m_mutex, TRUE);
        CEngineLock lock;
        if (!AsioIsRunning()) {
            const int index = (useInputSelection && m_asioInput)
                                  ? m_asioInput->GetSelectedIndex()
                                  : (m_asioOutput ? m_asioOutput->GetSelectedIndex() : -1);
            std::vector<CString> drivers;
            AsioGetDriverNames(drivers);
            // The selected index can be -1 or lie past the list just read, such as 2 when two
            // drivers are installed. Then nothing is opened and no notice is sent.
            if (index >= 0 && index < static_cast<int>(drivers.size())) {
                // Set before the driver starts, because its first block can arrive at once. That
                // block waits for the engine lock held here and then finds the pointers and the
                // driver state settled, or turns silent after 200 ms.
                ActiveAsioInput = m_asioInput;
                ActiveAsioOutput = m_asioOutput;
                AsioMakeActiveEngine(this);
                const HWND window = m_schematicView ? m_schematicView->GetSafeHwnd() : nullptr;
                // A driver that would not open or start leaves no driver
                // state behind that claims it runs.
                const bool opened = AsioOpenDriver(index, window) && AsioStart();
                AudioDriverState = opened ? adsAsio : adsNone;
                // One driver serves both directions, so the selector that was not consulted takes
                // over the index.
                if (useInputSelection && m_asioOutput)
                    m_asioOutput->SelectDevice(index);
                else if (!useInputSelection && m_asioInput)
                    m_asioInput->SelectDevice(index);
                NotifyAudioDriverChanged();
            }
        }
        // Stands outside the branch above so that it also covers a driver that was already
        // running. With an input alone the audio does not drive the clock.
        if (AsioIsRunning() && m_asioOutput)
            m_scheduler->SetAudioDrivesClock(true);
    }
}

// Does nothing unless this engine is the one running the driver. ResetAsio and StartAsio pass
// false, which leaves the selections in place for a later start.
void CSynth::StopAsio(bool resetSelectors)
{
    if (AudioDriverState.load() != adsAsio || AsioGetActiveEngine() != this)
        return;
    {
        CSingleLock driverLock(&m_mutex, TRUE);
        CEngineLock lock;
        ActiveAsioInput = nullptr;
        ActiveAsioOutput = nullptr;
        AsioCloseDriver();
        AudioDriverState = adsNone;
        if (resetSelectors) {
            if (m_asioInput)
                m_asioInput->DeselectDevice();
            if (m_asioOutput)
                m_asioOutput->DeselectDevice();
        }
        m_scheduler->SetAudioDrivesClock(false);
    }
    NotifyAudioDriverChanged();
}

void CSynth::ResetAsio()
{
    if (AudioDriverState.load() != adsAsio || AsioGetActiveEngine() != this)
        return;
    StopAsio(false);
    // Without an output component the index has to come from the input's selection.
    StartAsio(m_asioOutput == nullptr);
    RefreshSampleRate(false);
}

// Input is handed over first, then the buffered inputs are told, then the scheduler renders, so a
// block can use the input that came with it. Each path that renders nothing must fill the channels
// with zeros, since the driver plays whatever the buffers hold.
void CSynth::RenderAsioBlock(float* const* inputs, float* const* outputs, int frames, int inputCount, int outputCount)
{
    auto silence = [&] {
        for (int c = 0; c < outputCount; ++c)
            std::fill_n(outputs[c], frames, 0.0f);
    };
    const auto start = std::chrono::steady_clock::now();
    // This lock is released by hand, so a return added further down needs its own UnlockEngine. A
    // block that times out here is silent and is not measured.
    if (!TryLockEngine(kDriverLockWaitMs)) {
        silence();
        return;
    }
    CInstStreamAsioOut* output = ActiveAsioOutput;
    if (!output || AudioDriverState.load() != adsAsio) {
        UnlockEngine();
        silence();
        return;
    }
    if (ActiveAsioInput)
        ActiveAsioInput->ReceiveInput(inputs, frames, inputCount);
    // The engine's notices take EngineMutex too: they run inside this
    // bounded hold, never waiting for the lock on their own.
    NotifyBufferedInputs(frames);
    // Read again because the notice handlers have just run on this thread and may have removed the
    // output.
    output = ActiveAsioOutput;
    if (output && !IsBusy()) {
        output->SetDriverOutputs(outputs, outputCount);
        m_scheduler->SetAudioDrivesClock(true);
        m_scheduler->RunAsioBlock(output->GetDriverBlock(), frames);
    } else {
        silence();
    }
    UnlockEngine();
    // BeginChange raises the busy count before it asks for the engine lock, so a change can begin
    // while this block is being rendered. The finished block is then replaced by silence.
    if (IsBusy())
        silence();
    MeasureBlock(start, frames);
}

// The busy time includes the wait for the engine lock, because the callers take start before
// asking for it. It is set against the block's playing time: 480 frames at 48000 Hz last 0.01 s. A
// rate of 0 is skipped, as it would divide by zero.
void CSynth::MeasureBlock(std::chrono::steady_clock::time_point start, int frames)
{
    const float rate = GetSampleRate();
    if (rate > 0.0f) {
        const std::chrono::duration<float> busy = std::chrono::steady_clock::now() - start;
        m_cpuMeter->AddBlock(busy.count(), static_cast<float>(frames) / rate);
    }
}

// ---- The stereo stream ----------------------------------------------------------------------

void CSynth::SetDirectSoundInput(CInstStreamDirectSoundIn* input)
{
    CEngineLock lock;
    m_directSoundInput = input;
}

void CSynth::ForgetDirectSoundInput(CInstStreamDirectSoundIn* input)
{
    CEngineLock lock;
    // A late call from a component that was already replaced must not empty the slot of its
    // successor.
    if (m_directSoundInput != input)
        return;
    m_directSoundInput = nullptr;
    InvalidateSoundCode();
}

void CSynth::SetDirectSoundOutput(CInstStreamDirectSoundOut* output)
{
    CEngineLock lock;
    m_directSoundOutput = output;
}

void CSynth::ForgetDirectSoundOutput(CInstStreamDirectSoundOut* output)
{
    CEngineLock lock;
    if (m_directSoundOutput == output)
        m_directSoundOutput = nullptr;
}

bool CSynth::HasDirectSoundSelection() const
{
    // -1 stands for a missing component, while 0 is already a valid choice, hence the comparison
    // with 0.
    return GetDirectSoundInIndex() >= 0 || GetDirectSoundOutIndex() >= 0;
}

int CSynth::GetDirectSoundInIndex() const
{
    return m_directSoundInput ? m_directSoundInput->GetSelectedIndex() : -1;
}

int CSynth::GetDirectSoundOutIndex() const
{
    return m_directSoundOutput ? m_directSoundOutput->GetSelectedIndex() : -1;
}

// The clock is taken off the audio before the stream closes, so that the scheduler does not go on
// counting on blocks that no longer come. No notice is sent from here.
void CSynth::StopDirectSoundStream()
{
    CEngineLock lock;
    m_scheduler->SetAudioDrivesClock(false);
    DirectSoundCloseStream();
    AudioDriverState = adsNone;
}

// A running stream is not kept: it is closed and opened again with the current selections. The
// notice at the end goes out even when nothing could be opened.
void CSynth::StartDirectSound()
{
    if (IsPluginRunMode() || (!m_directSoundInput && !m_directSoundOutput))
        return;
    if (AudioDriverState.load() == adsAsio && AsioGetActiveEngine() == this)
        StopAsio(false);
    if (AudioDriverState.load() == adsDirectSound)
        StopDirectSoundStream();
    ClearGeneratedCodeCrashRecord();
    {
        CEngineLock lock;
        const int input = m_directSoundInput ? m_directSoundInput->GetSelectedDeviceId() : -1;
        const int output = m_directSoundOutput ? m_directSoundOutput->GetSelectedDeviceId() : -1;
        // Either side may be -1. Input -1 with output 0 opens a stream for playing, and the audio
        // drives the clock; input 0 with output -1 opens one for recording, and the clock is left
        // alone.
        if ((input >= 0 || output >= 0) && DirectSoundOpenStream(input, output, static_cast<int>(GetSampleRate())))
            AudioDriverState = adsDirectSound;
        if (AudioDriverState.load() == adsDirectSound && output >= 0)
            m_scheduler->SetAudioDrivesClock(true);
    }
    NotifyAudioDriverChanged();
}

void CSynth::StopDirectSound(bool resetSelectors)
{
    if (AudioDriverState.load() != adsDirectSound)
        return;
    StopDirectSoundStream();
    if (resetSelectors) {
        CEngineLock lock;
        if (m_directSoundOutput)
            m_directSoundOutput->DeselectDevice();
        if (m_directSoundInput)
            m_directSoundInput->DeselectDevice();
    } else {
        StartDirectSound();
    }
    NotifyAudioDriverChanged();
}

void CSynth::RenderDirectSoundInput(const short* samples, int frames)
{
    // If the engine stays locked for the whole wait, this block of input is dropped.
    if (!TryLockEngine(kDriverLockWaitMs))
        return;
    if (m_directSoundInput && m_directSoundInput->GetSelectedIndex() >= 0 && AudioDriverState.load() == adsDirectSound)
        m_directSoundInput->ReceiveInput(samples, frames);
    UnlockEngine();
}

void CSynth::RenderDirectSoundBlock(short* samples, int frames)
{
    const auto start = std::chrono::steady_clock::now();
    bool rendered = false;
    // The engine's notices take EngineMutex too: they run inside this
    // bounded hold, never waiting for the lock on their own.
    if (TryLockEngine(kDriverLockWaitMs)) {
        NotifyBufferedInputs(frames);
        if (!IsBusy() && m_directSoundOutput && m_directSoundOutput->GetSelectedIndex() >= 0) {
            m_scheduler->RunDirectSoundBlock(m_directSoundOutput->GetDriverBlock(samples), frames);
            rendered = true;
        }
        // Sent whenever the lock was obtained, even if the engine was busy and nothing was
        // rendered.
        BroadcastBlockRendered(frames);
        UnlockEngine();
    }
    // Covers a timed-out lock, a busy engine, no selected output, and a change that began during
    // rendering. A frame is two 16-bit samples, 4 bytes, so 256 frames clear 1024 bytes.
    if (!rendered || IsBusy())
        std::memset(samples, 0, static_cast<std::size_t>(frames) * 4);
    MeasureBlock(start, frames);
}
