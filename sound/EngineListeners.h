#pragma once

// The interfaces through which components hear of engine-wide events. A
// component derives from the interface, registers with its engine in its
// constructor or OnInserted and unregisters in its destructor or OnRemoved,
// so the engine never calls a dead listener. Every default does nothing.
//
// Registration goes to the engine's listener side (IEngineListeners), which
// the engine implements (engine/SynthListenerSide.h) and a listener finds
// from the model engine it is given (ListenersOf); the model's stand-in
// engines have none, and then Register and Unregister do nothing.

#include "platform/WinTypes.h"

class CMidiMessage;
class CMonoSoundProcess;
class IModelEngine;

// The engine's registry of one listener kind: an add keeps a listener that
// is already there once, a remove takes it out.
template <class I>
class IListenerRegistration {
public:
    virtual void Add(I* listener) = 0;
    virtual void Remove(I* listener) = 0;

protected:
    ~IListenerRegistration() = default;
};

// An engine's registrations, one per listener kind.
template <class... Kinds>
class TEngineListeners : public IListenerRegistration<Kinds>... {
protected:
    ~TEngineListeners() = default;
};

class IAboutToCloseListener;
class IAfterLoadListener;
class IAudioDeviceListener;
class ISampleRateListener;
class IMidiInputListener;
class IMidiOutputListener;
class IPreCompileListener;
class IStreamEndPoint;
class IBufferedInput;
class IMainSoundProcessListener;

class IEngineListeners
    : public TEngineListeners<IAboutToCloseListener, IAfterLoadListener, IAudioDeviceListener, ISampleRateListener,
                              IMidiInputListener, IMidiOutputListener, IPreCompileListener, IStreamEndPoint,
                              IBufferedInput, IMainSoundProcessListener> {
public:
    // The kinds, for an implementation that answers every one alike.
    using Registrations = TEngineListeners;

protected:
    ~IEngineListeners() = default;
};

// The listener side of the engine behind a model engine; null for null and
// for the stand-in engines of the model's tests.
IEngineListeners* ListenersOf(IModelEngine* engine);

// The engine a listener registers with (borrowed; may be null, and then
// Register and Unregister do nothing) and the two registration calls. A
// component passes the engine its constructor was given.
template <class I>
class CEngineListener {
public:
    explicit CEngineListener(IModelEngine* engine);
    virtual ~CEngineListener() = default;

    // The engine's add operation for I: a listener already there stays once.
    void Register();
    // The engine's remove operation for I.
    void Unregister();
    // From now on Register and Unregister go to this engine: the engine of
    // the module a component is in now.
    void ListenTo(IModelEngine* engine);
    bool HasEngine() const { return m_registration != nullptr; }

private:
    IListenerRegistration<I>* m_registration;
};

class IAboutToCloseListener : public CEngineListener<IAboutToCloseListener> {
public:
    using CEngineListener::CEngineListener;
    // The plug-in is about to close.
    virtual void OnAboutToClose() {}
    // The engine waits, pumping messages, while any listener answers true.
    virtual bool IsBusy() { return false; }
};

class IAfterLoadListener : public CEngineListener<IAfterLoadListener> {
public:
    using CEngineListener::CEngineListener;
    // The plug-in has finished loading its schematic.
    virtual void OnAfterLoad() {}
};

class IAudioDeviceListener : public CEngineListener<IAudioDeviceListener> {
public:
    using CEngineListener::CEngineListener;
    // An ASIO or DirectSound component was created, removed or inserted again.
    virtual void OnAudioDevicesChanged() {}
    // An audio driver was started or stopped.
    virtual void OnAudioDriverChanged() {}
};

class ISampleRateListener : public CEngineListener<ISampleRateListener> {
public:
    using CEngineListener::CEngineListener;
    virtual void OnSampleRateChanged() {}
};

class IMidiInputListener : public CEngineListener<IMidiInputListener> {
public:
    using CEngineListener::CEngineListener;
    // A message from the MIDI input device this listener owns.
    virtual void OnMidiInput(const CMidiMessage& /*message*/) {}
    // A MIDI input device was attached to or detached from an owner.
    virtual void OnMidiInputsChanged() {}
    // Give up the old entry of the engine's input table and claim this one.
    virtual void SelectEntry(int /*entry*/) {}
    // The owner gives the entry up.
    virtual void OnDeviceLost(int /*entry*/) {}
};

class IMidiOutputListener : public CEngineListener<IMidiOutputListener> {
public:
    using CEngineListener::CEngineListener;
    virtual void OnMidiOutputsChanged() {}
    virtual void SelectEntry(int /*entry*/) {}
    virtual void OnDeviceLost(int /*entry*/) {}
};

class IPreCompileListener : public CEngineListener<IPreCompileListener> {
public:
    using CEngineListener::CEngineListener;
    // Before the engine rebuilds its sound processes.
    virtual void OnPreCompile() {}
};

// A component whose stream code ends the main sound process.
class IStreamEndPoint : public CEngineListener<IStreamEndPoint> {
public:
    using CEngineListener::CEngineListener;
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
class IBufferedInput : public CEngineListener<IBufferedInput> {
public:
    using CEngineListener::CEngineListener;
    virtual void OnBlockStart(int /*count*/) {}
};

class IMainSoundProcessListener : public CEngineListener<IMainSoundProcessListener> {
public:
    using CEngineListener::CEngineListener;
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

extern template class CEngineListener<IAboutToCloseListener>;
extern template class CEngineListener<IAfterLoadListener>;
extern template class CEngineListener<IAudioDeviceListener>;
extern template class CEngineListener<ISampleRateListener>;
extern template class CEngineListener<IMidiInputListener>;
extern template class CEngineListener<IMidiOutputListener>;
extern template class CEngineListener<IPreCompileListener>;
extern template class CEngineListener<IStreamEndPoint>;
extern template class CEngineListener<IBufferedInput>;
extern template class CEngineListener<IMainSoundProcessListener>;
