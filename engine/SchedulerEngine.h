#pragma once

// What the timed-event scheduler needs of the engine that owns it. CSynth
// implements it.

class ISchedulerEngine {
public:
    virtual float GetSampleRate() const = 0;
    // The busy count is above 0: an edit bracket keeps the audio paths silent.
    virtual bool IsBusy() const = 0;
    // Renders count samples from offset into the host's buffers (CSynth::RenderSamples).
    virtual void RenderSamples(float** outputs, int offset, int count, bool replacing) = 0;
    virtual void AdvanceVoices() = 0;
    // Off the audio thread (the engine timer, the GUI run): makes ahead
    // what voices starting in a block will need, so that the audio thread
    // allocates nothing.
    virtual void MakeVoiceRoom() {}
    // Tell every stream end point that an ASIO block starts or has ended.
    virtual void BroadcastBlockStart(int count) = 0;
    virtual void BroadcastBlockEnd(int count) = 0;
    // Redraws the queued view updates; the end of every GUI run.
    virtual void FlushViewUpdates() = 0;

protected:
    ~ISchedulerEngine() = default;
};
