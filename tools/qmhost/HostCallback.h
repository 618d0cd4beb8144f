#pragma once

// The host side of the VST 2 interface: the callback a plug-in calls, with
// the host's answers (version 2400, sample rate and block size, time
// information, capabilities, names) and the events the plug-in sends back.
//
// One host per process: a plug-in's first calls come from its entry point,
// before there is an effect record to tell hosts apart, so the callback
// answers for the one live CHostCallback.

#include "platform/vst/AEffect.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A change of the transport before the block that holds the sample: the
// song jumps to a position (in samples), or the transport starts or stops.
struct CTransportChange {
    enum class Kind { Locate, Play, Stop };
    std::int64_t sample = 0;
    Kind kind = Kind::Locate;
    double position = 0.0; // Locate: the song position in samples
};

struct CHostTransport {
    double tempo = 120.0; // beats per minute
    bool playing = true;
    VstInt32 timeSigNumerator = 4;
    VstInt32 timeSigDenominator = 4;
    double startPosition = 0.0;            // the song position of the first sample, in samples
    std::vector<CTransportChange> changes; // in sample order
};

class CHostCallback {
public:
    static constexpr VstInt32 kVendorVersion = 1;

    CHostCallback(double sampleRate, VstInt32 blockSize, const CHostTransport& transport);
    ~CHostCallback();

    CHostCallback(const CHostCallback&) = delete;
    CHostCallback& operator=(const CHostCallback&) = delete;

    static audioMasterCallback Callback() { return &Dispatch; }

    double SampleRate() const { return m_sampleRate; }
    VstInt32 BlockSize() const { return m_blockSize; }

    // The time information of the block that starts samplesRendered samples
    // into the rendering (blocks come in order). While the transport plays
    // the song moves on by the samples rendered since the last block; then
    // the changes up to the end of this block apply. The first block, and
    // every block where the transport starts or stops, reports a changed
    // transport.
    void BeginBlock(std::int64_t samplesRendered);
    const VstTimeInfo& TimeInfo() const { return m_timeInfo; }

    void SetProcessLevel(VstInt32 level) { m_processLevel = level; }
    VstInt32 ProcessLevel() const { return m_processLevel; }

    // Prints a report of the plug-in's generated code (CodeReportTag.h) on
    // stderr as "qmhost: the plug-in's generated code went wrong: REPORT".
    static void PrintCodeReport(const char* report);

    // Counts and keeps the MIDI events of a list the plug-in hands to the host.
    void ReceiveEvents(const VstEvents* events);

    // MIDI events the plug-in has handed to the host so far.
    std::size_t MidiEventsReceived() const { return m_midiEventsReceived; }

    // Those events, each at the sample where it lies: the start of the block
    // it came with plus its offset in the block.
    struct ReceivedMidi {
        std::int64_t sample;
        unsigned char bytes[3];
    };
    const std::vector<ReceivedMidi>& ReceivedMidiEvents() const { return m_receivedMidi; }

    // The host's answer to canDo: 1 yes, -1 no, 0 not known.
    static VstInt32 CanDo(const char* text);

    // The answer to one call of a plug-in; every plug-in gets the same ones.
    VstIntPtr Answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

private:
    // The time information of the song position and transport as they are.
    void FillTimeInfo();
    static VstIntPtr Dispatch(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

    double m_sampleRate;
    VstInt32 m_blockSize;
    CHostTransport m_transport;
    VstInt32 m_processLevel = kVstProcessLevelUser;
    VstTimeInfo m_timeInfo{};
    bool m_firstBlock = true;
    bool m_playing;
    double m_songPosition;             // samples
    std::int64_t m_lastBlockStart = 0; // samples rendered at the last block
    std::size_t m_nextChange = 0;
    std::size_t m_midiEventsReceived = 0;
    std::vector<ReceivedMidi> m_receivedMidi;
};
