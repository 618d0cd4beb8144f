#pragma once

// The interfaces through which components hear of engine-wide events. A
// component derives from the interface, registers with its engine in its
// constructor or OnInserted and unregisters in its destructor or OnRemoved,
// so the engine never calls a dead listener. Every default does nothing.

#include "platform/WinTypes.h"

class CSynth;
class CMidiMessage;
class CMonoSoundProcess;
class IModelEngine;

// The engine behind a component's model engine (CInst::GetEngine), for the
// engine's own services; null for null and for the stand-in engines of the
// model's tests.
CSynth* SynthOf(IModelEngine* engine);

// The engine a listener registers with (borrowed; may be null, and then
// Register and Unregister do nothing) and the two registration calls. A
// component passes the engine its constructor was given.
template <class I>
class CSynthListener {
public:
    explicit CSynthListener(IModelEngine* engine) : m_synth(SynthOf(engine)) {}
    virtual ~CSynthListener() = default;

    // The engine's add operation for I: a listener already there stays once.
    void Register();
    // The engine's remove operation for I.
    void Unregister();

    CSynth* m_synth;
};

class IAboutToCloseListener : public CSynthListener<IAboutToCloseListener> {
public:
    using CSynthListener::CSynthListener;
    // The plug-in is about to close.
    virtual void OnAboutToClose() {}
    // The engine waits, pumping messages, while any listener answers true.
    virtual bool IsBusy() { return false; }
};

class IAfterLoadListener : public CSynthListener<IAfterLoadListener> {
public:
    using CSynthListener::CSynthListener;
    // The plug-in has finished loading its schematic.
    virtual void OnAfterLoad() {}
};

class IAudioDeviceListener : public CSynthListener<IAudioDeviceListener> {
public:
    using CSynthListener::CSynthListener;
    // An ASIO or DirectSound component was created, removed or inserted again.
    virtual void OnAudioDevicesChanged() {}
    // An audio driver was started or stopped.
    virtual void OnAudioDriverChanged() {}
};

class ISampleRateListener : public CSynthListener<ISampleRateListener> {
public:
    using CSynthListener::CSynthListener;
    virtual void OnSampleRateChanged() {}
};

class IMidiInputListener : public CSynthListener<IMidiInputListener> {
public:
    using CSynthListener::CSynthListener;
    // A message from the MIDI input device this listener owns.
    virtual void OnMidiInput(const CMidiMessage& /*message*/) {}
    // A MIDI input device was attached to or detached from an owner.
    virtual void OnMidiInputsChanged() {}
    // Give up the old entry of the engine's input table and claim this one.
    virtual void SelectEntry(int /*entry*/) {}
    // The owner gives the entry up.
    virtual void OnDeviceLost(int /*entry*/) {}
};

class IMidiOutputListener : public CSynthListener<IMidiOutputListener> {
public:
    using CSynthListener::CSynthListener;
    virtual void OnMidiOutputsChanged() {}
    virtual void SelectEntry(int /*entry*/) {}
    virtual void OnDeviceLost(int /*entry*/) {}
};

class IPreCompileListener : public CSynthListener<IPreCompileListener> {
public:
    using CSynthListener::CSynthListener;
    // Before the engine rebuilds its sound processes.
    virtual void OnPreCompile() {}
};

// A component whose stream code ends the main sound process.
class IStreamEndPoint : public CSynthListener<IStreamEndPoint> {
public:
    using CSynthListener::CSynthListener;
    // Appends the end point's code for that stage at destination + size.
    virtual void Compile(int /*id*/, int /*stage*/, BYTE* /*destination*/, int& /*size*/) {}
    virtual void AllocateOffsets(int /*id*/, int& /*counter*/) {}
    virtual void InitData(int /*id*/, CMonoSoundProcess* /*process*/) {}
    // Audio thread, around a block.
    virtual void OnBlockRendered(int /*count*/) {}
    virtual void OnBlockStart(int /*count*/) {}
    virtual void OnBlockEnd(int /*count*/) {}
};

// A component that buffers audio input; told on the audio thread before
// every block.
class IBufferedInput : public CSynthListener<IBufferedInput> {
public:
    using CSynthListener::CSynthListener;
    virtual void OnBlockStart(int /*count*/) {}
};

class IMainSoundProcessListener : public CSynthListener<IMainSoundProcessListener> {
public:
    using CSynthListener::CSynthListener;
    // The main sound process was replaced.
    virtual void OnMainSoundProcessChanged() {}
};

// Registered per playback value with the process-wide playback values
// (AddPlaybackListener, PlaybackValues.h), not with the engine; it keeps its
// engine all the same, which gives the run-time id of a notification pass.
class IPlaybackInfoListener {
public:
    explicit IPlaybackInfoListener(IModelEngine* engine) : m_engine(engine) {}
    virtual ~IPlaybackInfoListener() = default;
    virtual void OnPlaybackInfoChanged(int slot, int id) = 0;

    IModelEngine* m_engine; // borrowed; may be null
};

extern template class CSynthListener<IAboutToCloseListener>;
extern template class CSynthListener<IAfterLoadListener>;
extern template class CSynthListener<IAudioDeviceListener>;
extern template class CSynthListener<ISampleRateListener>;
extern template class CSynthListener<IMidiInputListener>;
extern template class CSynthListener<IMidiOutputListener>;
extern template class CSynthListener<IPreCompileListener>;
extern template class CSynthListener<IStreamEndPoint>;
extern template class CSynthListener<IBufferedInput>;
extern template class CSynthListener<IMainSoundProcessListener>;
