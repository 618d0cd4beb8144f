#pragma once

// What the external-library component needs of the Ruby host for its Value
// parameters: the samples of a Frame that a value event carries, a Frame
// object of the component's own for each parameter, and value events that
// send such a Frame on with new samples. The Ruby host installs it when the
// library loads; without it Value parameters take no Frames.

#include <cstdint>
#include <memory>
#include <vector>

class CTimedEventBase;
class ITimedEventOutput;

class IFrameValueHost {
public:
    // A new empty Frame, kept from the collector until FreeFrame; 0 when
    // the interpreter does not run. Waits for the Ruby thread.
    virtual std::uintptr_t NewFrame() = 0;
    // Any thread: lets the collector have the Frame; does not wait.
    virtual void FreeFrame(std::uintptr_t frame) = 0;
    // The samples of the Frame that event carries; false for any other event.
    virtual bool FrameSamples(const CTimedEventBase& event, std::vector<float>& samples) = 0;
    // A value event due at time on output's links that carries frame, whose
    // contents become samples before Ruby code reads it.
    virtual std::unique_ptr<CTimedEventBase> FrameEvent(std::uintptr_t frame, std::vector<float> samples,
                                                        ITimedEventOutput* output, double time) = 0;

protected:
    ~IFrameValueHost() = default;
};

void SetFrameValueHost(IFrameValueHost* host);
// Null until the Ruby host installs itself.
IFrameValueHost* GetFrameValueHost();
