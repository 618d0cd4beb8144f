/*
 * Keeps four voices in one data block by pairing a channel record with one lane of each value, and
 * updating the two together. A voice event goes through Hold, which fills the record and turns the
 * masks on, and then WriteVoiceParameters, which turns the record into lane values. ReleaseVoice
 * only drops the gate and pushes the envelopes on; CollectFinishedVoices later reads their stage
 * lanes back, frees the channel and tells its owner. Lane access is bounds-checked: outside the
 * block a read gives 0 and a write does nothing.
 */
#include "sound/PolySoundProcess.h"

#include "asm/DataBlockLayout.h"
#include "sound/EngineMutex.h"
#include "sound/InstStreamEnvelope.h"
#include "sound/NoteFrequencyTable.h"
#include "sound/PolySoundProcessList.h"
#include "sound/StreamEngine.h"
#include "sound/Voices.h"

#include <cstring>

namespace {

constexpr DWORD kAllBits = 0xFFFFFFFFu;
constexpr float kLastGlobalVoiceId = 16500000.0f;
constexpr float kHalfRateWithoutEngine = 22050.0f;

// Envelope stages (InstStreamEnvelope.h): a new voice is at its attack
// value, a released one at 4, and a finished one at 4.5 or more.
constexpr float kStageAttack = 1.0f;
constexpr float kStageReleased = 4.0f;
constexpr float kStageFinished = 4.5f;
// ReleaseVoice moves envelopes below this on to their release, except
// those still at their attack value, which the next collection moves.
constexpr float kStageReleaseLimit = 4.2f;

// Copies the bit pattern rather than converting the value, so 1.0f becomes 0x3F800000, because
// lanes are written as DWORDs whatever they hold.
DWORD FloatBits(float value)
{
    DWORD bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

float& GlobalVoiceCounter()
{
    static float counter = 0.0f;
    return counter;
}

float NextGlobalVoiceId()
{
    float& counter = GlobalVoiceCounter();
    counter += 1.0f;
    // Taken before the wrap, so 0 is not handed out as an id. The limit lies below 2^24
    // (16,777,216), where adding 1.0 to a float no longer changes it.
    const float id = counter;
    if (counter > kLastGlobalVoiceId)
        counter = 0.0f;
    return id;
}

CPolySoundProcess::CPolySoundProcess(CPolySoundProcessList& list, const CSoundProcessData& image) : m_list(list)
{
    Reset(image);
}

CPolySoundProcess::~CPolySoundProcess()
{
    // Only voices still sounding: a voice that finished was told so when
    // it did, although its id stays in the channel.
    auto report = [this] {
        for (CPolyChannel& channel : m_channels)
            if (!channel.free && channel.owner && channel.voiceId != 0)
                channel.owner->VoiceFinished(channel.voiceId);
    };
    // The owners are called while the lock is held. The list must still be alive here, since both
    // the engine and the lock decision come from it.
    if (m_list.GetEngine()) {
        CEngineLock lock;
        report();
    } else {
        report();
    }
}

void CPolySoundProcess::Reset(const CSoundProcessData& image)
{
    // Memory is allocated only when the size changes, so a pooled process of the template's size
    // is refilled without allocating. The channel records are not touched; only the block's bytes
    // are.
    if (m_data.GetSize() != image.GetSize() && !m_data.Allocate(image.GetSize()))
        return;
    if (image.GetBuffer() && m_data.GetBuffer())
        std::memcpy(m_data.GetBuffer(), image.GetBuffer(), static_cast<std::size_t>(image.GetSize()));
}

// ---- Lanes -----------------------------------------------------------------------------

DWORD* CPolySoundProcess::Lane(int offset, int channel)
{
    if (offset < 0 || channel < 0 || channel >= kChannels || !m_data.Contains(static_cast<DWORD>(offset), 16))
        return nullptr;
    // The pointer steps by 4-byte lanes: offset 32 and channel 2 give byte 40.
    return reinterpret_cast<DWORD*>(m_data.GetBuffer() + offset) + channel;
}

void CPolySoundProcess::SetLane(int offset, int channel, DWORD bits)
{
    if (DWORD* lane = Lane(offset, channel))
        *lane = bits;
}

void CPolySoundProcess::SetLaneFloat(int offset, int channel, float value)
{
    SetLane(offset, channel, FloatBits(value));
}

float CPolySoundProcess::GetLaneFloat(int offset, int channel)
{
    float value = 0.0f;
    if (const DWORD* lane = Lane(offset, channel))
        std::memcpy(&value, lane, sizeof value);
    return value;
}

void CPolySoundProcess::SetEnvelopeStages(int channel, float stage)
{
    // A negative stage offset means that the envelope has no stage lane, so it is passed over.
    for (const EnvelopeRecord* record : m_list.GetEnvelopeRecords())
        if (record->stageOffset >= 0)
            SetLaneFloat(record->stageOffset, channel, stage);
}

void CPolySoundProcess::NewGlobalId(int channel)
{
    SetLaneFloat(DataBlock::ChannelGlobalId, channel, NextGlobalVoiceId());
}

// ---- Voice events ---------------------------------------------------------------------

void CPolySoundProcess::Hold(int channel, int note, int velocity, int tag)
{
    CPolyChannel& c = m_channels[static_cast<std::size_t>(channel)];
    c.note = static_cast<short>(note);
    c.velocity = static_cast<short>(velocity);
    c.tag = tag;
    c.free = false;
    c.gate = true;
    SetLane(DataBlock::ChannelMask, channel, kAllBits);
    SetLane(DataBlock::ChannelGate, channel, kAllBits);
}

// Expects a free channel, since the previous id and owner are overwritten without a report. The
// trigger restarts at 1.0 instead of counting on, and the envelope stages are not set here, unlike
// in AttackVoice.
void CPolySoundProcess::StartVoice(int channel, DWORD voiceId, int note, int velocity, int tag, IVoices* owner)
{
    CPolyChannel& c = m_channels[static_cast<std::size_t>(channel)];
    c.voiceId = voiceId;
    c.owner = owner;
    Hold(channel, note, velocity, tag);
    SetLaneFloat(DataBlock::ChannelTrigger, channel, 1.0f);
    NewGlobalId(channel);
    WriteVoiceParameters(channel);
}

// Restarts the channel's voice under its existing id and owner. The trigger lane counts up, for
// example from 1.0 to 2.0, so each attack leaves a different value there.
void CPolySoundProcess::AttackVoice(int channel, int note, int velocity, int tag)
{
    Hold(channel, note, velocity, tag);
    SetLaneFloat(DataBlock::ChannelTrigger, channel, GetLaneFloat(DataBlock::ChannelTrigger, channel) + 1.0f);
    NewGlobalId(channel);
    SetEnvelopeStages(channel, kStageAttack);
    WriteVoiceParameters(channel);
}

void CPolySoundProcess::UpdateVoice(int channel, int note, int velocity, int tag)
{
    if (velocity == 0) {
        for (const EnvelopeRecord* record : m_list.GetEnvelopeRecords())
            if (record->fastReleaseOffset >= 0)
                SetLane(record->fastReleaseOffset, channel, kAllBits);
        return;
    }
    // Must be read before Hold, which sets the gate and so makes a released channel look held.
    const bool retrigger = m_channels[static_cast<std::size_t>(channel)].IsReleased();
    Hold(channel, note, velocity, tag);
    if (retrigger) {
        SetLaneFloat(DataBlock::ChannelTrigger, channel, GetLaneFloat(DataBlock::ChannelTrigger, channel) + 1.0f);
        NewGlobalId(channel);
        SetEnvelopeStages(channel, kStageAttack);
    }
    WriteVoiceParameters(channel);
}

void CPolySoundProcess::ReleaseVoice(int channel)
{
    CPolyChannel& c = m_channels[static_cast<std::size_t>(channel)];
    c.free = false;
    c.gate = false;
    // Only the record is cleared. The note and frequency lanes keep their values, so the fading
    // voice stays at its pitch.
    c.note = 0;
    c.tag = 0;
    SetLane(DataBlock::ChannelGate, channel, 0);
    for (const EnvelopeRecord* record : m_list.GetEnvelopeRecords()) {
        if (record->stageOffset < 0)
            continue;
        const float stage = GetLaneFloat(record->stageOffset, channel);
        // A stage of 2.5 jumps to 4.0, while 4.3 is left to run on. Exactly 1.0 is left for
        // CollectFinishedVoices to move.
        if (stage < kStageReleaseLimit && stage != kStageAttack)
            SetLaneFloat(record->stageOffset, channel, kStageReleased);
    }
}

bool CPolySoundProcess::CollectFinishedVoices()
{
    bool freed = false;
    for (int channel = 0; channel < kChannels; ++channel) {
        CPolyChannel& c = m_channels[static_cast<std::size_t>(channel)];
        if (!c.IsReleased())
            continue;
        bool finished = true;
        for (const EnvelopeRecord* record : m_list.GetEnvelopeRecords()) {
            if (record->stageOffset < 0)
                continue;
            // The stage tested below is the one read here, before any move to 4.0. A waiting
            // envelope at 1.0 is therefore moved now and cannot finish the voice before a later
            // collection.
            const float stage = GetLaneFloat(record->stageOffset, channel);
            if (stage < kStageReleased)
                SetLaneFloat(record->stageOffset, channel, kStageReleased);
            // Only envelopes marked wait hold the voice. If there are none, a released channel is
            // freed at the first collection.
            if (record->wait && stage < kStageFinished)
                finished = false;
        }
        if (!finished)
            continue;
        SetLane(DataBlock::ChannelMask, channel, 0);
        SetLane(DataBlock::ChannelTrigger, channel, 0);
        // As a float this pattern is a NaN, so it compares equal to no voice's id.
        SetLane(DataBlock::ChannelGlobalId, channel, kAllBits);
        // The channel is freed before the owner is told, because the owner may start a new voice
        // from within the call and can then be given this channel.
        c.free = true;
        freed = true;
        if (c.owner && c.voiceId != 0)
            c.owner->VoiceFinished(c.voiceId);
    }
    return freed;
}

void CPolySoundProcess::ForceReleaseStages()
{
    for (int channel = 0; channel < kChannels; ++channel) {
        if (!m_channels[static_cast<std::size_t>(channel)].IsReleased())
            continue;
        // The negated comparison also catches a NaN stage, which a plain less-or-equal test would
        // miss.
        for (const EnvelopeRecord* record : m_list.GetEnvelopeRecords())
            if (record->stageOffset >= 0 && !(GetLaneFloat(record->stageOffset, channel) > kStageReleased))
                SetLaneFloat(record->stageOffset, channel, kStageReleased);
    }
}

void CPolySoundProcess::WriteVoiceParameters(int channel)
{
    IStreamEngine* engine = GetStreamEngine(m_list.GetEngine());
    // Stored as integer bits in all four lanes, while the parameters further down are floats.
    // Without an engine it is 0.
    const int position = engine ? engine->GetActiveOutputSampleIndex() : 0;
    const float half = engine ? engine->GetSampleRate() * 0.5f : kHalfRateWithoutEngine;
    // Every voice of the process counts its time from the latest start.
    for (int lane = 0; lane < kChannels; ++lane)
        SetLane(DataBlock::SamplePosition, lane, static_cast<DWORD>(position));
    const CPolyChannel& c = m_channels[static_cast<std::size_t>(channel)];
    // The frequency is a fraction of half the sample rate: 441 Hz at 44,100 Hz gives 441 / 22,050
    // = 0.02.
    SetLaneFloat(DataBlock::VoiceFrequency, channel, GetNoteFrequency(c.note) / half);
    SetLaneFloat(DataBlock::VoiceNote, channel, static_cast<float>(c.note));
    SetLaneFloat(DataBlock::VoiceVelocity, channel, static_cast<float>(c.velocity) / 127.0f);
    SetLaneFloat(DataBlock::VoiceTag, channel, static_cast<float>(c.tag));
    // Channel 2 of the process with index 3 gets 2 + 4 * 3 = 14, so the index must be set before a
    // voice starts.
    SetLaneFloat(DataBlock::VoiceChannel, channel, static_cast<float>(channel + kChannels * m_index));
}

// ---- Queries ---------------------------------------------------------------------------

int CPolySoundProcess::FindFreeChannel() const
{
    for (int channel = 0; channel < kChannels; ++channel)
        if (m_channels[static_cast<std::size_t>(channel)].free)
            return channel;
    return -1;
}

int CPolySoundProcess::FindChannelByVoiceId(DWORD voiceId) const
{
    // A match may be a voice that has already finished, so callers that need a sounding one must
    // check the free flag. Searching for 0 matches a channel that has not had a voice yet.
    for (int channel = 0; channel < kChannels; ++channel)
        if (m_channels[static_cast<std::size_t>(channel)].voiceId == voiceId)
            return channel;
    return -1;
}

bool CPolySoundProcess::IsIdle() const
{
    // A released voice still counts as busy until it has been collected.
    for (const CPolyChannel& channel : m_channels)
        if (!channel.free)
            return false;
    return true;
}
