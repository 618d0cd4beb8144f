#pragma once

// IMidiEngine: what the MIDI components need of their engine: timed MIDI
// events, the sample rate, the all-sound-off latch, the host's MIDI pins
// and the engine's MIDI device tables. The engine (CSynth) implements it; a
// component finds it from its model engine with MidiEngineOf.

#include <memory>

class CInst;
class CMidiMessage;
class CTimedEventBase;
class IMidiDeviceTables;
class IModelEngine;

class IMidiEngine {
public:
    // Queues the event on the engine's scheduler, stamped with its time.
    virtual void ScheduleEvent(std::unique_ptr<CTimedEventBase> event) = 0;
    virtual float GetSampleRate() const = 0;
    // Lowers the all-sound-off latch: a note starts a voice again.
    virtual void ClearRunStateFlag() = 0;
    // To the host's MIDI output; nothing without a plug-in.
    virtual void SendMidiToHost(const CMidiMessage& message) = 0;
    // The VST MIDI output component leaves: its slot is cleared when it holds it.
    virtual void ForgetVstMidiOutput(CInst* output) = 0;
    virtual IMidiDeviceTables& GetMidiDeviceTables() = 0;

protected:
    ~IMidiEngine() = default;
};

// The engine behind a model engine; null for null and for the stand-in
// engines of the model's tests.
IMidiEngine* MidiEngineOf(IModelEngine* engine);
