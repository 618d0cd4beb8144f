/*
 * Answers the calls a plug-in makes to its host and keeps the transport it is told about. A call
 * enters at the static Dispatch, goes to the one live CHostCallback and is matched by opcode in a
 * table of handlers. BeginBlock has to run before each block: it moves the song position, applies
 * the transport changes due and refills the time info. It also records the block's start, from
 * which ReceiveEvents dates the MIDI the plug-in sends.
 */
#include "tools/qmhost/HostCallback.h"

#include "tools/qmhost/EditorHost.h"
#include "engine/CodeReportTag.h"

#include "platform/vst/AudioEffect.h"
#include "platform/vst/DispatchTable.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace {

CHostCallback* g_host = nullptr; // the live host, see the header

constexpr char kVendor[] = "Ostrelworks";
constexpr char kProduct[] = "qmhost";

// The answers follow the VST convention: 1 for yes, -1 for a definite no, 0 for not known.
struct CanDoRow {
    const char* text;
    VstInt32 answer;
};

// What this host can do; other texts answer 0 (not known).
constexpr CanDoRow kCanDo[] = {
    {"sendVstEvents", 1},       {"sendVstMidiEvent", 1},   {"sendVstTimeInfo", 1},   {"receiveVstEvents", 1},
    {"receiveVstMidiEvent", 1}, {"sizeWindow", -1},        {"acceptIOChanges", -1},  {"offline", -1},
    {"openFileSelector", -1},   {"closeFileSelector", -1}, {"startStopProcess", -1}, {"shellCategory", -1},
};

using Call = VstDispatchCall;
using Handler = VstIntPtr (*)(CHostCallback&, const Call&);

// The handlers are lambdas without captures, so they convert to plain function pointers and the
// table can be constexpr; the host comes in as an argument instead.
struct HostRow {
    VstInt32 opcode;
    Handler handler;
};

// The limit is the VST maximum for the string in question, as the plug-in's buffer comes without a
// size. A null buffer gives 0.
VstIntPtr CopyText(const Call& c, const char* text, std::size_t limit)
{
    if (c.ptr == nullptr)
        return 0;
    VstCopyText(static_cast<char*>(c.ptr), text, limit);
    return 1;
}

// The opcodes this host answers; every other one answers 0.
constexpr HostRow kHostOpcodes[] = {
    {audioMasterVersion, [](CHostCallback&, const Call&) -> VstIntPtr { return kVstVersion; }},
    {audioMasterCurrentId, [](CHostCallback&, const Call&) -> VstIntPtr { return 0; }},
    {audioMasterIdle, [](CHostCallback&, const Call&) -> VstIntPtr { return 0; }},
    {audioMasterSizeWindow,
     [](CHostCallback&, const Call& c) -> VstIntPtr {
         // For this opcode the width comes in index and the height in value. The answer is 0 when
         // no editor host is live or a size is not positive.
         return CEditorHost::Resize(c.index, static_cast<int>(c.value)) ? 1 : 0;
     }},
    {audioMasterWantMidi, [](CHostCallback&, const Call&) -> VstIntPtr { return 1; }},
    {audioMasterGetTime,
     [](CHostCallback& h, const Call&) -> VstIntPtr { return reinterpret_cast<VstIntPtr>(&h.TimeInfo()); }},
    {audioMasterProcessEvents,
     [](CHostCallback& h, const Call& c) -> VstIntPtr {
         h.ReceiveEvents(static_cast<const VstEvents*>(c.ptr));
         return 1;
     }},
    {audioMasterGetSampleRate,
     [](CHostCallback& h, const Call&) -> VstIntPtr { return static_cast<VstIntPtr>(h.SampleRate()); }},
    {audioMasterGetBlockSize, [](CHostCallback& h, const Call&) -> VstIntPtr { return h.BlockSize(); }},
    {audioMasterGetCurrentProcessLevel, [](CHostCallback& h, const Call&) -> VstIntPtr { return h.ProcessLevel(); }},
    {audioMasterGetAutomationState, [](CHostCallback&, const Call&) -> VstIntPtr { return kVstAutomationOff; }},
    {audioMasterGetVendorString,
     [](CHostCallback&, const Call& c) { return CopyText(c, kVendor, kVstMaxVendorStrLen); }},
    {audioMasterGetProductString,
     [](CHostCallback&, const Call& c) { return CopyText(c, kProduct, kVstMaxProductStrLen); }},
    {audioMasterGetVendorVersion,
     [](CHostCallback&, const Call&) -> VstIntPtr { return CHostCallback::kVendorVersion; }},
    {audioMasterCanDo,
     [](CHostCallback&, const Call& c) -> VstIntPtr { return CHostCallback::CanDo(static_cast<const char*>(c.ptr)); }},
    {audioMasterGetLanguage, [](CHostCallback&, const Call&) -> VstIntPtr { return kVstLangEnglish; }},
    {audioMasterVendorSpecific,
     [](CHostCallback&, const Call& c) -> VstIntPtr {
         // Vendor-specific calls have no common meaning, so only the index agreed for code reports
         // is taken; the pointer is then read as text.
         if (c.index != kCodeReportVendorIndex || c.ptr == nullptr)
             return 0;
         CHostCallback::PrintCodeReport(static_cast<const char*>(c.ptr));
         return 1;
     }},
};

} // namespace

CHostCallback::CHostCallback(double sampleRate, VstInt32 blockSize, const CHostTransport& transport)
    : m_sampleRate(sampleRate), m_blockSize(blockSize), m_transport(transport), m_playing(transport.playing),
      m_songPosition(transport.startPosition)
{
    // Dispatch finds its host through a single global, so a second live object would take over the
    // first one's calls.
    if (g_host != nullptr)
        throw std::logic_error("qmhost runs one host at a time");
    g_host = this;
    // Asked before the first block, the host reports the transport as changed.
    FillTimeInfo();
    m_timeInfo.flags |= kVstTransportChanged;
}

CHostCallback::~CHostCallback()
{
    g_host = nullptr;
}

// The argument is the count of samples rendered before this block. The advance is the difference
// from the previous call, so it follows the samples really rendered: after a call with 512, one
// with 1024 moves a playing song by 512.
void CHostCallback::BeginBlock(std::int64_t samplesRendered)
{
    // This comes before the changes are applied, because the samples being added belong to the
    // previous block and count by the state that block ran in.
    if (m_playing)
        m_songPosition += static_cast<double>(samplesRendered - m_lastBlockStart);
    m_lastBlockStart = samplesRendered;
    bool changed = m_firstBlock;
    // A change takes effect at the start of the block that holds its sample: with blocks of 512,
    // one at sample 700 is applied when the block from 512 begins. m_nextChange only moves
    // forward, so each change is used once and the list must be in sample order.
    for (; m_nextChange < m_transport.changes.size()
           && m_transport.changes[m_nextChange].sample < samplesRendered + m_blockSize;
         ++m_nextChange) {
        const CTransportChange& change = m_transport.changes[m_nextChange];
        // A locate sets the position without raising the changed flag, which is kept for starts
        // and stops.
        if (change.kind == CTransportChange::Kind::Locate) {
            m_songPosition = change.position;
        } else {
            const bool playing = change.kind == CTransportChange::Kind::Play;
            // Starting while already playing is no change. A stop and a start within one block of
            // a playing song do report one, though the state ends as it began.
            changed = changed || playing != m_playing;
            m_playing = playing;
        }
    }
    m_firstBlock = false;
    FillTimeInfo();
    // Has to follow FillTimeInfo, which assigns the flags afresh.
    if (changed)
        m_timeInfo.flags |= kVstTransportChanged;
}

void CHostCallback::FillTimeInfo()
{
    VstTimeInfo& t = m_timeInfo;
    // Clears the flags of the block before, so that a reported change lasts for one block.
    t = VstTimeInfo{};
    t.samplePos = m_songPosition;
    t.sampleRate = m_sampleRate;
    t.tempo = m_transport.tempo;
    // Samples over rate gives seconds, times tempo over 60 gives quarter notes: 44100 samples at
    // 44100 Hz and 120 BPM are 2 quarters.
    t.ppqPos = t.samplePos / m_sampleRate * m_transport.tempo / 60.0;
    // The length of a bar in quarters: 4 for 4/4, 3 for 6/8. Bars are counted from position 0, so
    // quarter 5 in 4/4 lies in the bar that starts at 4.
    double quartersPerBar = m_transport.timeSigNumerator * 4.0 / m_transport.timeSigDenominator;
    t.barStartPos = std::floor(t.ppqPos / quartersPerBar) * quartersPerBar;
    t.timeSigNumerator = m_transport.timeSigNumerator;
    t.timeSigDenominator = m_transport.timeSigDenominator;
    t.flags = kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;
    if (m_playing)
        t.flags |= kVstTransportPlaying;
}

VstInt32 CHostCallback::CanDo(const char* text)
{
    if (text == nullptr)
        return 0;
    // The match is exact, case included.
    for (const CanDoRow& row : kCanDo)
        if (std::strcmp(text, row.text) == 0)
            return row.answer;
    return 0;
}

VstIntPtr CHostCallback::Answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    for (const HostRow& row : kHostOpcodes)
        if (row.opcode == opcode)
            return row.handler(*this, Call{index, value, ptr, opt});
    return 0;
}

// The callback's signature leaves no room for a host object, hence the global. The effect is
// ignored, as one host serves whoever calls.
VstIntPtr CHostCallback::Dispatch(AEffect* /*effect*/, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                  float opt)
{
    // A plug-in asking before or after the host's life learns the version only.
    if (g_host == nullptr)
        return opcode == audioMasterVersion ? kVstVersion : 0;
    return g_host->Answer(opcode, index, value, ptr, opt);
}

// Static, so it needs no host state; the function's own mutex is all that threads share here.
void CHostCallback::PrintCodeReport(const char* report)
{
    // One line at a time, whichever thread of the plug-in reports.
    static std::mutex printing;
    std::lock_guard<std::mutex> lock(printing);
    std::fprintf(stderr, "qmhost: the plug-in's generated code went wrong: %s\n", report);
    std::fflush(stderr);
}

void CHostCallback::ReceiveEvents(const VstEvents* events)
{
    if (events == nullptr)
        return;
    for (VstInt32 i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = events->events[i];
        // Other event types, such as SysEx, are neither counted nor kept.
        if (event == nullptr || event->type != kVstMidiType)
            continue;
        ++m_midiEventsReceived;
        // VstMidiEvent begins with the same fields as VstEvent, and the type check above is what
        // makes this cast valid.
        const auto& midi = *reinterpret_cast<const VstMidiEvent*>(event);
        // deltaFrames counts from the start of the current block: 10 in the block from 1024 is
        // stored as 1034. The data bytes are plain char, which may be signed, so the casts keep a
        // status such as 0x90 from turning negative.
        m_receivedMidi.push_back(
            {m_lastBlockStart + midi.deltaFrames,
             {static_cast<unsigned char>(midi.midiData[0]), static_cast<unsigned char>(midi.midiData[1]),
              static_cast<unsigned char>(midi.midiData[2])}});
    }
}
