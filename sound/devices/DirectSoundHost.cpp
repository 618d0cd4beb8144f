/*
 * Runs the process's single PortAudio stream and hands each of its buffers to the active engine.
 * Opening, closing and engine changes act on one shared state; the callback, on the library's
 * thread, reads only that state's atomics and writes silence unless the stream is marked open,
 * nothing is suspended and an engine is active. Changing the active engine stops the old engine's
 * stream before the new engine starts its own, and each successful library initialise is paired
 * with a terminate.
 */
#include "sound/devices/DirectSoundHost.h"

#include "platform/MessageBox.h"
#include "platform/PortAudioLibrary.h"
#include "sound/devices/AudioDriverEngine.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

struct DirectSoundState {
    std::atomic<bool> open{false};
    // Not atomic: only the opening, closing and rate calls touch it, never the callback.
    PaStream* stream = nullptr;
    std::atomic<IAudioDriverEngine*> activeEngine{nullptr};
    std::atomic<int> suspendCount{0};
};

DirectSoundState& State()
{
    static DirectSoundState state;
    return state;
}

int StreamCallback(const void* input, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                   PaStreamCallbackFlags, void*)
{
    DirectSoundRenderBuffer(static_cast<const short*>(input), static_cast<short*>(output), static_cast<int>(frames));
    return paContinue;
}

// The devices of the ALSA host API with channels in the direction asked.
void ListDevices(bool inputs, std::vector<CString>& names, std::vector<int>& ids)
{
    const PortAudioLibrary* pa = GetPortAudio();
    if (!pa || pa->initialize() != paNoError)
        return;
    const PaHostApiIndex alsa = pa->hostApiIndex(paALSA);
    const int count = pa->getDeviceCount();
    for (int i = 0; i < count; ++i) {
        const PaDeviceInfo* info = pa->getDeviceInfo(i);
        if (!info || info->hostApi != alsa)
            continue;
        if ((inputs ? info->maxInputChannels : info->maxOutputChannels) > 0) {
            names.emplace_back(info->name);
            // The id is PortAudio's device index, not the list position: if devices 0 and 2 have
            // inputs and 1 has none, ids gets 0 and 2.
            ids.push_back(i);
        }
    }
    pa->terminate();
}

PaDeviceIndex DefaultDevice(const PortAudioLibrary& pa, bool input)
{
    const PaHostApiInfo* alsa = pa.getHostApiInfo(pa.hostApiIndex(paALSA));
    if (!alsa)
        return paNoDevice;
    return input ? alsa->defaultInputDevice : alsa->defaultOutputDevice;
}

} // namespace

bool DirectSoundOpenStream(int inputDevice, int outputDevice, int sampleRate)
{
    DirectSoundState& s = State();
    // An open stream is kept as it is; the devices and rate asked for now are ignored.
    if (s.open)
        return true;
    const PortAudioLibrary* pa = GetPortAudio();
    PaError error = paNotInitialized;
    if (pa && (error = pa->initialize()) == paNoError) {
        // A negative index asks for the default device, which may itself be paNoDevice, a negative
        // value.
        const PaDeviceIndex in = inputDevice >= 0 ? inputDevice : DefaultDevice(*pa, true);
        const PaDeviceIndex out = outputDevice >= 0 ? outputDevice : DefaultDevice(*pa, false);
        PaStreamParameters inParams{in, 2, paInt16, 0.0, nullptr};
        PaStreamParameters outParams{out, 2, paInt16, 0.0, nullptr};
        // A side with no device (none chosen and no default) is left out
        // rather than failing the whole stream.
        auto latency = [&](PaDeviceIndex device, bool input) {
            const PaDeviceInfo* info = device >= 0 ? pa->getDeviceInfo(device) : nullptr;
            return info ? (input ? info->defaultLowInputLatency : info->defaultLowOutputLatency) : 0.0;
        };
        inParams.suggestedLatency = latency(in, true);
        outParams.suggestedLatency = latency(out, false);
        error =
            pa->openStream(&s.stream, in >= 0 ? &inParams : nullptr, out >= 0 ? &outParams : nullptr,
                           static_cast<double>(sampleRate), kDirectSoundFrames, paClipOff, &StreamCallback, nullptr);
        if (error == paNoError && (error = pa->startStream(s.stream)) != paNoError) {
            // A stream that opened but would not start still has to be closed before terminate
            // below.
            pa->closeStream(s.stream);
            s.stream = nullptr;
        }
        if (error == paNoError) {
            // Set only after the start, so buffers requested before this point are silent.
            s.open = true;
            return true;
        }
        s.stream = nullptr;
        pa->terminate();
    }
    MessageBoxA(nullptr,
                error == paInvalidSampleRate ? "DirectSound Error: The specified sample rate is not supported"
                                             : "DirectSound Error: Direct Sound could not be started",
                "DirectSound", MB_OK | MB_ICONERROR);
    return false;
}

void DirectSoundCloseStream()
{
    DirectSoundState& s = State();
    if (!s.open)
        return;
    // Cleared first, so callbacks that still arrive while the stream closes write silence instead
    // of entering the engine.
    s.open = false;
    const PortAudioLibrary* pa = GetPortAudio();
    pa->closeStream(s.stream);
    s.stream = nullptr;
    pa->terminate();
}

void DirectSoundGetInputDevices(std::vector<CString>& names, std::vector<int>& ids)
{
    ListDevices(true, names, ids);
}

void DirectSoundGetOutputDevices(std::vector<CString>& names, std::vector<int>& ids)
{
    ListDevices(false, names, ids);
}

float DirectSoundGetSampleRate()
{
    DirectSoundState& s = State();
    if (!s.open)
        return 0.0f;
    const PaStreamInfo* info = GetPortAudio()->getStreamInfo(s.stream);
    return info ? static_cast<float>(info->sampleRate) : 0.0f;
}

void DirectSoundSuspend()
{
    ++State().suspendCount;
}

void DirectSoundResume()
{
    std::atomic<int>& count = State().suspendCount;
    int value = count.load();
    // The count never goes below zero: an unmatched resume at 0 would otherwise give -1, and the
    // callback, which tests for 0, would stay silent. A failed exchange reloads value and tries
    // again.
    while (value > 0 && !count.compare_exchange_weak(value, value - 1)) {
    }
}

int DirectSoundGetSuspendCount()
{
    return State().suspendCount.load();
}

bool DirectSoundIsOpen()
{
    return State().open.load();
}

void DirectSoundReleaseEngine(IAudioDriverEngine* engine)
{
    DirectSoundState& s = State();
    if (engine == nullptr || s.activeEngine.load() != engine)
        return;
    // Closing ends the callbacks before the pointer is cleared, so none is still inside engine
    // when this returns.
    DirectSoundCloseStream();
    s.activeEngine = nullptr;
}

void DirectSoundSetActiveEngine(IAudioDriverEngine* engine)
{
    DirectSoundState& s = State();
    IAudioDriverEngine* active = s.activeEngine.load();
    if (active == engine)
        return;
    if (active) {
        if (!engine) {
            DirectSoundCloseStream();
            s.activeEngine = nullptr;
            return;
        }
        // The old engine stops while it is still the active one; a new engine without a
        // DirectSound selection then becomes active without being started.
        active->StopDirectSound(false);
        if (!engine->HasDirectSoundSelection()) {
            s.activeEngine = engine;
            return;
        }
    }
    if (!engine)
        return;
    s.activeEngine = engine;
    engine->StartDirectSound();
}

IAudioDriverEngine* DirectSoundGetActiveEngine()
{
    return State().activeEngine.load();
}

void DirectSoundRenderBuffer(const short* input, short* output, int frames)
{
    DirectSoundState& s = State();
    IAudioDriverEngine* engine = s.activeEngine.load();
    if (s.suspendCount.load() == 0 && s.open.load() && engine) {
        // Input goes first, so the output of the same buffer can use it.
        if (input)
            engine->RenderDirectSoundInput(input, frames);
        if (output)
            engine->RenderDirectSoundBlock(output, frames);
    } else if (output) {
        // Two channels of two bytes make 4 bytes a frame: 256 frames clear 1024 bytes.
        std::memset(output, 0, static_cast<std::size_t>(frames) * 4);
    }
}
