/*
 * Runs an effect block by block and writes what it produces to a file. In Render, done is the
 * position of the current block's first sample, and input, MIDI events, parameter changes and the
 * host's time are all lined up with it. Events and changes are each walked by an index that only
 * moves forward, which is why both lists must be sorted. A guard object switches the effect off
 * when Render is left.
 */
#include "tools/qmhost/Renderer.h"

#include "platform/vst/VstEventBlock.h"
#include "tools/qmhost/HostCallback.h"
#include "tools/qmhost/HostError.h"
#include "tools/qmhost/MidiFile.h"
#include "tools/qmhost/WavFile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace {

// One buffer per channel, a block long, with the pointer array the
// interface passes. A channel-less side still gets a valid array.
struct ChannelBuffers {
    // The pointers refer to storage inside samples, so neither samples nor its channels may be
    // resized later. With 0 channels one buffer is still made.
    ChannelBuffers(int channels, int frames)
        : samples(static_cast<std::size_t>(std::max(channels, 1)),
                  std::vector<float>(static_cast<std::size_t>(frames), 0.0f))
    {
        for (auto& channel : samples)
            pointers.push_back(channel.data());
    }
    void Clear()
    {
        for (auto& channel : samples)
            std::fill(channel.begin(), channel.end(), 0.0f);
    }
    std::vector<std::vector<float>> samples;
    std::vector<float*> pointers;
};

} // namespace

CRenderer::CRenderer(AEffect& effect, CHostCallback& host) : m_effect(effect), m_host(host) {}

std::int64_t CRenderer::SampleOf(double seconds, double sampleRate)
{
    // A MIDI file's times reach far past what 64-bit samples count; such a
    // time is the last sample, which no render reaches.
    const double sample = seconds * sampleRate;
    // 0x1p63 is the first double too large for the result, so what passes can be rounded. Written
    // as a negation, the test also catches NaN.
    if (!(sample < 0x1p63))
        return std::numeric_limits<std::int64_t>::max();
    // Rounds to the nearest sample: 1.00001 s at 48000 is 48000.48, which gives 48000.
    return std::llround(sample);
}

VstIntPtr CRenderer::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    return m_effect.dispatcher(&m_effect, opcode, index, value, ptr, opt);
}

void CRenderer::Render(std::int64_t frames, CWavFile* input, const std::vector<CMidiFileEvent>& midi, CWavFile& output,
                       const std::vector<CParameterChange>& changes, bool realtime,
                       const std::function<void()>& running)
{
    const double rate = m_host.SampleRate();
    const VstInt32 block = m_host.BlockSize();
    const int inputs = std::max(m_effect.numInputs, 0);
    const int outputs = std::max(m_effect.numOutputs, 0);
    // Checked before the first dispatch, so a mismatch leaves the effect untouched.
    if (output.Channels() != outputs)
        throw CHostError("the output file has " + std::to_string(output.Channels()) + " channels, the plug-in "
                         + std::to_string(outputs) + " outputs");

    ChannelBuffers in(inputs, block), out(outputs, block);
    // The file's channels land in the plug-in's inputs; those beyond its
    // inputs are read into scratch buffers and dropped.
    const int fileChannels = input == nullptr ? 0 : input->Channels();
    ChannelBuffers scratch(fileChannels, block);
    std::vector<float*> fileTargets;
    // A stereo file into a mono effect puts channel 0 in the input and channel 1 in scratch. A
    // mono file into a stereo effect leaves the second input silent.
    for (int ch = 0; ch < fileChannels; ++ch)
        fileTargets.push_back(ch < inputs ? in.pointers[ch] : scratch.pointers[ch]);

    Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
    Dispatch(effSetBlockSize, 0, block);
    Dispatch(effMainsChanged, 0, 1);
    // The effect is switched off again however the rendering ends.
    struct SwitchOff {
        CRenderer& r;
        ~SwitchOff()
        {
            r.m_host.SetProcessLevel(kVstProcessLevelUser);
            r.Dispatch(effMainsChanged, 0, 0);
        }
    } switchOff{*this};
    m_host.SetProcessLevel(realtime ? kVstProcessLevelRealtime : kVstProcessLevelOffline);
    const auto start = std::chrono::steady_clock::now();

    VstEventBlock events;
    std::size_t nextEvent = 0;
    std::size_t nextChange = 0;
    for (std::int64_t done = 0; done < frames;) {
        // The last block may be short: 1000 frames in blocks of 512 run as 512 and 488.
        const int n = static_cast<int>(std::min<std::int64_t>(block, frames - done));
        // Each wake-up time is counted from the start, not from the previous block, so delays do
        // not add up; a block already late starts at once.
        if (realtime)
            std::this_thread::sleep_until(start + std::chrono::duration<double>(static_cast<double>(done) / rate));
        m_host.BeginBlock(done);

        // Plug-ins may work in place, so every block starts from clean buffers.
        in.Clear();
        out.Clear();
        if (input != nullptr)
            input->Read(fileTargets.data(), n);

        events.Clear();
        for (; nextEvent < midi.size(); ++nextEvent) {
            const CMidiFileEvent& e = midi[nextEvent];
            const std::int64_t at = SampleOf(e.seconds, rate);
            // With done at 512 and n at 512, an event at sample 700 gets offset 188, and one at
            // 1024 waits for the next block.
            if (at >= done + n)
                break;
            const auto offset = static_cast<VstInt32>(std::max(at - done, std::int64_t{0}));
            events.Add(VstEventBlock::MakeMidiEvent(offset, e.bytes[0], e.bytes[1], e.bytes[2]));
        }
        if (!events.Empty())
            Dispatch(effProcessEvents, 0, 0, events.Events());
        // Changes take effect at block granularity: one for sample 700 is set before the block
        // starting at 512. When several in a block share an index, the last one wins.
        for (; nextChange < changes.size() && changes[nextChange].sample < done + n; ++nextChange)
            m_effect.setParameter(&m_effect, changes[nextChange].index, changes[nextChange].value);

        // The older process call adds to its outputs, so it relies on out having been cleared. An
        // effect with neither function yields silence.
        if ((m_effect.flags & effFlagsCanReplacing) != 0 && m_effect.processReplacing != nullptr)
            m_effect.processReplacing(&m_effect, in.pointers.data(), out.pointers.data(), n);
        else if (m_effect.process != nullptr)
            m_effect.process(&m_effect, in.pointers.data(), out.pointers.data(), n);

        output.Write(out.pointers.data(), n);
        // Not called when frames is 0, since no block is processed.
        if (done == 0 && running)
            running();
        done += n;
    }
}
