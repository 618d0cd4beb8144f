#pragma once

// Runs an opened effect over a stretch of samples the way a host's audio
// thread does: sample rate and block size first, then the effect switched
// on, then block after block of input audio, MIDI events at their sample
// offsets, parameter changes and time information, then the effect
// switched off.

#include "platform/vst/AEffect.h"

#include <cstdint>
#include <functional>
#include <vector>

class CHostCallback;
class CWavFile;
struct CMidiFileEvent;

// A parameter the host sets while it renders: before the block that holds
// the sample, as automation reaches a plug-in.
struct CParameterChange {
    std::int64_t sample = 0;
    VstInt32 index = 0;
    float value = 0.0f;
};

class CRenderer {
public:
    // Both borrowed for the renderer's life.
    CRenderer(AEffect& effect, CHostCallback& host);

    // Renders frames samples in the host's block size at its sample rate.
    // Input channel c comes from channel c of input (null: silence), events
    // (in time order) reach the effect in the block that holds their sample,
    // output gets one channel per effect output. Changes (in sample order)
    // are set before the block that holds their sample.
    // With realtime, each block starts no earlier than its time from the
    // start of the render, at the real-time process level. Running is
    // called once the effect is switched on and its first block processed.
    void Render(std::int64_t frames, CWavFile* input, const std::vector<CMidiFileEvent>& midi, CWavFile& output,
                const std::vector<CParameterChange>& changes = {}, bool realtime = false,
                const std::function<void()>& running = {});

    // The sample at which an event at this time falls; times beyond the
    // 64-bit range fall on its last sample.
    static std::int64_t SampleOf(double seconds, double sampleRate);

private:
    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);

    AEffect& m_effect;
    CHostCallback& m_host;
};
