#pragma once

// IAudioDriverEngine: what the ASIO and DirectSound components and the
// process's two driver hosts (AsioHost.h, DirectSoundHost.h) need of an
// engine: the slots through which its components announce themselves,
// starting and stopping the driver they chose, rendering the driver's
// blocks, and what follows a driver's change (the sample rate, the CPU
// meter, a rebuild, the crash report of generated code). The engine (CSynth,
// engine/SynthDevices.cpp) implements it; a component finds it from its
// model engine with DriverEngineOf, a host keeps the one whose blocks it
// renders.
//
// Threads: the GUI thread, except the Render calls (the driver's thread).
// Slot changes take EngineMutex; starting and stopping take the engine's
// driver mutex, then EngineMutex.

#include <atomic>

class CCpuMeter;
class CInstStreamAsioIn;
class CInstStreamAsioOut;
class CInstStreamDirectSoundIn;
class CInstStreamDirectSoundOut;
class CString;
class IModelEngine;

// The process-wide audio driver state: 0 no driver, 1 DirectSound, 2 ASIO.
enum AudioDriverStates { adsNone = 0, adsDirectSound = 1, adsAsio = 2 };
extern std::atomic<int> AudioDriverState;

class IAudioDriverEngine {
public:
    // ---- ASIO --------------------------------------------------------------------------
    // The ASIO components register themselves; forgetting clears a slot only
    // when it holds the given component.
    virtual void SetAsioInput(CInstStreamAsioIn* input) = 0;
    virtual void ForgetAsioInput(CInstStreamAsioIn* input) = 0;
    virtual void SetAsioOutput(CInstStreamAsioOut* output) = 0;
    virtual void ForgetAsioOutput(CInstStreamAsioOut* output) = 0;
    virtual CInstStreamAsioIn* GetAsioInput() const = 0;
    virtual CInstStreamAsioOut* GetAsioOutput() const = 0;
    virtual bool HasAsioSelection() const = 0;
    virtual int GetAsioDeviceIndex() const = 0;
    // Opens and starts the driver the input component (useInputSelection)
    // or else the output component has chosen; nothing in the plug-in run modes.
    virtual void StartAsio(bool useInputSelection) = 0;
    virtual void StopAsio(bool resetSelectors) = 0;
    // One driver block: the input copy, the block's samples and events, the
    // output copy; silence while nothing runs.
    virtual void RenderAsioBlock(float* const* inputs, float* const* outputs, int frames, int inputCount,
                                 int outputCount) = 0;

    // ---- DirectSound -------------------------------------------------------------------
    virtual void SetDirectSoundInput(CInstStreamDirectSoundIn* input) = 0;
    virtual void ForgetDirectSoundInput(CInstStreamDirectSoundIn* input) = 0;
    virtual void SetDirectSoundOutput(CInstStreamDirectSoundOut* output) = 0;
    virtual void ForgetDirectSoundOutput(CInstStreamDirectSoundOut* output) = 0;
    virtual CInstStreamDirectSoundIn* GetDirectSoundInput() const = 0;
    virtual CInstStreamDirectSoundOut* GetDirectSoundOutput() const = 0;
    virtual bool HasDirectSoundSelection() const = 0;
    virtual int GetDirectSoundInIndex() const = 0;
    virtual int GetDirectSoundOutIndex() const = 0;
    // Opens the stream for the components' chosen devices at the engine's
    // rate; nothing in the plug-in run modes.
    virtual void StartDirectSound() = 0;
    // Without resetSelectors the stream starts again for what stays chosen.
    virtual void StopDirectSound(bool resetSelectors) = 0;
    // One buffer of interleaved 16-bit stereo samples.
    virtual void RenderDirectSoundInput(const short* samples, int frames) = 0;
    virtual void RenderDirectSoundBlock(short* samples, int frames) = 0;

    // ---- After a driver's change -------------------------------------------------------------
    virtual void RefreshSampleRate(bool force) = 0;
    // An audio device component was created, removed or inserted again.
    virtual void NotifyAudioDevicesChanged() = 0;
    virtual void Rebuild() = 0;
    virtual CCpuMeter& GetCpuMeter() = 0;
    // Once generated sound code has crashed: the report text; empty before.
    virtual CString GetCrashReportText() const = 0;

protected:
    ~IAudioDriverEngine() = default;
};

// The engine behind a model engine; null for null and for the stand-in
// engines of the model's tests.
IAudioDriverEngine* DriverEngineOf(IModelEngine* engine);
