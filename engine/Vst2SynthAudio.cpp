// The audio side of the plug-in: host events applied at their sample
// offsets, blocks rendered in pieces between them, host time read before
// every block and event delivery, MIDI to the host sent once per block,
// each message at the offset in the block where the engine sent it.

#include "asm/CrashRecord.h"
#include "engine/CodeReportTag.h"
#include "engine/Synth.h"
#include "engine/SynthRunState.h"
#include "engine/Vst2Synth.h"
#include "sound/EngineMutex.h"

#include "platform/MidiByteParser.h"

#include <algorithm>
#include <optional>
#include <string>

namespace {

// The plug-in whose block this thread is running, if any: MIDI that its
// engine sends meanwhile lies at the engine's place in that block.
thread_local const CVst2Synth* t_blockRunning = nullptr;

// The engine's message for a host event: status and channel 1 to 16 from the
// first byte, 7-bit data bytes. None for bytes that are no short message:
// a data byte where the status belongs, a status where a data byte the
// status takes belongs, or the start or end of a system-exclusive message,
// which a short event cannot hold.
std::optional<CMidiMessage> MessageOf(const VstMidiEvent& event)
{
    const auto byte = [&](int i) { return static_cast<BYTE>(event.midiData[i]); };
    const int data = MidiDataByteCount(byte(0));
    if (data < 0)
        return std::nullopt;
    for (int i = 1; i <= data; ++i)
        if (byte(i) >= 0x80)
            return std::nullopt;
    return CMidiMessage(byte(0), byte(1), byte(2));
}

// The host's event for an engine message; channel 0 leaves the status alone.
VstMidiEvent EventOf(const CMidiMessage& message)
{
    const BYTE status = message.m_channel != 0 ? static_cast<BYTE>(message.m_status | ((message.m_channel - 1) & 0x0F))
                                               : message.m_status;
    return VstEventBlock::MakeMidiEvent(0, status, message.m_data1, message.m_data2);
}

} // namespace

VstInt32 CVst2Synth::processEvents(VstEvents* events)
{
    UpdateTimeInfo();
    if (events == nullptr)
        return 1;
    for (VstInt32 i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = events->events[i];
        if (event == nullptr || event->type != kVstMidiType)
            continue;
        const auto& midi = *reinterpret_cast<const VstMidiEvent*>(event);
        const std::optional<CMidiMessage> message = MessageOf(midi);
        if (!message)
            continue; // dropped; the events around it go on
        if (midi.deltaFrames <= 0)
            ReceiveMidi(*message);
        else
            m_hostMidiInQueue.push_back(midi);
    }
    return 1;
}

void CVst2Synth::processReplacing(float** inputs, float** outputs, VstInt32 frames)
{
    Block(inputs, outputs, frames, true);
}

void CVst2Synth::process(float** inputs, float** outputs, VstInt32 frames)
{
    Block(inputs, outputs, frames, false);
}

void CVst2Synth::Block(float** inputs, float** outputs, VstInt32 frames, bool replacing)
{
    UpdateTimeInfo();
    m_blockPosition = 0;
    m_blockFrames = frames;
    struct Running {
        explicit Running(const CVst2Synth* synth) { t_blockRunning = synth; }
        ~Running() { t_blockRunning = nullptr; }
    } running(this);
    VstInt32 position = 0;
    while (position < frames) {
        if (m_hostMidiInQueue.empty()) {
            RenderRange(inputs, outputs, position, frames - position, replacing);
            break;
        }
        VstMidiEvent& event = m_hostMidiInQueue.front();
        if (event.deltaFrames >= frames) {
            RenderRange(inputs, outputs, position, frames - position, replacing);
            // Every queued event waits for a later block; later ones lie at
            // or beyond this one, as hosts deliver them in time order.
            for (VstMidiEvent& waiting : m_hostMidiInQueue)
                waiting.deltaFrames -= frames;
            break;
        }
        // An offset below the current position (out-of-order input) fires
        // at once rather than moving the block back.
        const VstInt32 offset = std::max(event.deltaFrames, position);
        if (offset > position)
            RenderRange(inputs, outputs, position, offset - position, replacing);
        position = offset;
        m_blockPosition = position;
        event.deltaFrames = 0;
        const CMidiMessage message = *MessageOf(event); // checked when it was queued
        m_hostMidiInQueue.pop_front();
        ReceiveMidi(message);
    }
    FlushMidiToHost();
    if (GeneratedCodeReportCount() != m_codeReportsSeen)
        PassCodeReportsToHost();
}

void CVst2Synth::PassCodeReportsToHost()
{
    for (const std::string& report : GeneratedCodeReportsSince(m_codeReportsSeen))
        callHost(audioMasterVendorSpecific, kCodeReportVendorIndex, 0, const_cast<char*>(report.c_str()));
}

VstInt32 CVst2Synth::OffsetInBlock() const
{
    if (t_blockRunning != this || !m_engine || m_blockFrames <= 0)
        return 0;
    // An event the engine fires while it renders a piece lies before the
    // sample it fires at; between pieces, MIDI lies where the next piece
    // starts. Samples, not the engine's clock: a timer may move the clock
    // by real time between the pieces of a block.
    const int firing = m_engine->GetScheduler().GetFiringSample();
    const VstInt32 offset = firing >= 0 ? firing : m_blockPosition;
    return std::clamp(offset, VstInt32{0}, m_blockFrames - 1);
}

void CVst2Synth::RenderRange(float** inputs, float** outputs, int start, int count, bool replacing)
{
    // Muted, the output pins carry zeros. Without a VST output component
    // nothing renders: replacing buffers get zeros, accumulating ones have
    // silence added, which leaves them as they are.
    if (m_outputMuted || m_engine == nullptr || m_engine->GetVstOutputChannelCount() == 0) {
        if (replacing || m_outputMuted)
            ZeroOutputs(outputs, start, count);
        return;
    }
    m_engine->Render(inputs, outputs, start, count, replacing);
    // Host pins beyond the engine's channels (none in a well-formed
    // schematic) are never written by it.
    if (replacing && m_engine->GetVstOutputChannelCount() < cEffect.numOutputs)
        ZeroOutputs(outputs, start, count, m_engine->GetVstOutputChannelCount());
}

void CVst2Synth::ZeroOutputs(float** outputs, int start, int count, int firstChannel)
{
    ZeroChannels(outputs, firstChannel, cEffect.numOutputs, start, count);
}

void CVst2Synth::ReceiveMidi(const CMidiMessage& message)
{
    if (m_engine)
        m_engine->ReceiveMidi(message);
}

void CVst2Synth::SendMidi(const CMidiMessage& message)
{
    if (m_hostReceivesMidi == -1)
        return;
    VstMidiEvent event = EventOf(message);
    event.deltaFrames = OffsetInBlock();
    std::lock_guard<std::mutex> lock(m_hostMidiOutMutex);
    m_hostMidiOutQueue.push_back(event);
    m_hostMidiOutPending = true;
}

void CVst2Synth::FlushMidiToHost()
{
    // Most blocks send nothing: no lock then.
    if (!m_hostMidiOutPending)
        return;
    {
        std::lock_guard<std::mutex> lock(m_hostMidiOutMutex);
        // Messages sent from other threads during the block carry offset 0
        // and arrive after the audio thread's: a host wants the block's
        // events in time order, and those of one time in the order sent.
        std::stable_sort(m_hostMidiOutQueue.begin(), m_hostMidiOutQueue.end(),
                         [](const VstMidiEvent& a, const VstMidiEvent& b) { return a.deltaFrames < b.deltaFrames; });
        m_lastEventBlock.Clear();
        for (const VstMidiEvent& event : m_hostMidiOutQueue)
            m_lastEventBlock.Add(event);
        m_hostMidiOutQueue.clear();
        m_hostMidiOutPending = false;
    }
    sendVstEventsToHost(m_lastEventBlock.Events());
}
