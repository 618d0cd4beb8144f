/*
 * Notes are matched against zones, and each matching zone gets a voice of its own. Zone arrays are
 * read at initialisation and on triggers into m_zones, and m_zoneCount has to be recomputed
 * whenever they change. NoteOn first fills free places and then takes over sounding voices;
 * NoteOff hands a voice back to a remembered note or releases it. Both work on m_active, m_stolen
 * and m_keyDown, and hold the engine lock while they change voices.
 */
#include "sound/midi/InstMidiToMultiVoice.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "platform/Archive.h"
#include "sound/EngineMutex.h"
#include "sound/midi/MidiEngine.h"

#include <algorithm>
#include <atomic>

namespace {

// The values are input indices, so their order must match the pins. The four zone inputs must stay
// adjacent and in the order of m_zones, because index minus kLowNote selects the array.
enum Input {
    kMidi,
    kLimit,
    kLowNote,
    kHighNote,
    kLowVelocity,
    kHighVelocity,
    kRemember,
    kStealAttack,
    kResumeAttack,
    kCut,
    kSustainCut
};
constexpr int kZoneInputs = 4;

// Shared by all instances, so two components do not hand out the same voice id.
std::atomic<int> g_nextVoiceId{1};

} // namespace

CInstMidiToMultiVoice::CInstMidiToMultiVoice(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstMidiVoicesBase(typeId, engine, parent, x, y, kSustainCut)
{
    // Connectors are created only if there are none yet. The symbol is looked up by kTypeId rather
    // than typeId, which gives the alias type the same pins.
    if (GetInputCount() == 0 && GetOutputCount() == 0)
        if (CPrimitiveSymbol* symbol = GetPrimitiveSymbol(kTypeId)) {
            symbol->CreateOutputConnectors(*this);
            symbol->CreateInputConnectors(*this);
        }
}

int CInstMidiToMultiVoice::NextVoiceId()
{
    return g_nextVoiceId.fetch_add(1);
}

void CInstMidiToMultiVoice::Initialise()
{
    CInst::Initialise();
    const int id = NewTriggerId();
    for (int zone = 0; zone < kZoneInputs; ++zone)
        ReadZones(kLowNote + zone, id);
}

void CInstMidiToMultiVoice::L2R_TriggerId(int id, short index)
{
    if (index >= kLowNote && index <= kHighVelocity)
        ReadZones(index, id);
}

// A null array clears the bound, which then restricts nothing.
void CInstMidiToMultiVoice::ReadZones(int zoneInput, int id)
{
    const IntArray* array = GetInput(zoneInput)->GetIntArray(id);
    IntArray& zones = m_zones[static_cast<std::size_t>(zoneInput - kLowNote)];
    if (array)
        zones = *array;
    else
        zones.clear();
    CountZones();
}

void CInstMidiToMultiVoice::CountZones()
{
    std::size_t longest = 0;
    for (const IntArray& zones : m_zones)
        longest = std::max(longest, zones.size());
    m_zoneCount = static_cast<int>(longest);
}

void CInstMidiToMultiVoice::SaveData(CArchive& ar)
{
    ar << static_cast<int>(kRecordValue);
}

void CInstMidiToMultiVoice::LoadData(CArchive& ar, WORD version)
{
    // The value has no use here but must be read, or whatever follows in the archive would be read
    // from the wrong position.
    if (version >= kRecordVersion) {
        int ignored = 0;
        ar >> ignored;
    }
}

std::vector<int> CInstMidiToMultiVoice::ZonesOf(int note, int velocity) const
{
    TVoiceList<int> zones;
    ZonesOf(note, velocity, zones);
    return {zones.begin(), zones.end()};
}

// An array too short for a zone leaves that bound open. With lowest notes 0 and 60 and the single
// highest note 59 there are two zones: note 64 fails zone 0 (64 > 59) and passes zone 1, which has
// no upper limit.
void CInstMidiToMultiVoice::ZonesOf(int note, int velocity, TVoiceList<int>& zones) const
{
    if (m_zoneCount == 0) {
        zones.push_back(0);
        return;
    }
    const auto admits = [&](std::size_t bound, int i, float value) {
        const IntArray& zones = m_zones[bound];
        if (zones.size() <= static_cast<std::size_t>(i))
            return true;
        const float limit = static_cast<float>(zones[static_cast<std::size_t>(i)]);
        // Even positions in m_zones are lower bounds, odd ones upper bounds.
        return bound % 2 == 0 ? value >= limit : value <= limit;
    };
    for (int i = 0; i < m_zoneCount; ++i)
        if (admits(0, i, static_cast<float>(note)) && admits(1, i, static_cast<float>(note))
            && admits(2, i, static_cast<float>(velocity)) && admits(3, i, static_cast<float>(velocity)))
            zones.push_back(i);
}

void CInstMidiToMultiVoice::NoteOn(int note, int velocity)
{
    // A zone input that lost its link drops its zones.
    for (int zone = 0; zone < kZoneInputs; ++zone) {
        IntArray& zones = m_zones[static_cast<std::size_t>(zone)];
        if (!GetInput(kLowNote + zone)->HasLinks() && !zones.empty()) {
            zones.clear();
            CountZones();
        }
    }
    // The note indexes the array unchecked, so it must lie within it. It is marked before the
    // search for a victim, which treats voices whose key is up as first choice.
    m_keyDown[static_cast<std::size_t>(note)] = true;
    CEngineLock lock;
    if (IMidiEngine* engine = MidiEngineOf(GetEngine()))
        engine->ClearRunStateFlag();
    int limit = InputInt(kLimit);
    const float velocityValue = static_cast<float>(velocity);
    TVoiceList<int> remaining;
    ZonesOf(note, velocity, remaining);

    if (InputIsTrue(kCut) || (m_sustain && InputIsTrue(kSustainCut))) {
        TVoiceList<MidiVoiceRecord> sameNote; // newest first
        for (auto record = m_active.rbegin(); record != m_active.rend(); ++record)
            if (record->note == note)
                sameNote.push_back(*record);
        const int active = static_cast<int>(m_active.size());
        // How many of the front voices would have to give way if each configured zone needed a
        // voice: with 4 active, a limit of 4 and 2 zones, the first 2.
        const int oldest = active - limit + m_zoneCount;
        bool otherAmongOldest = false;
        for (int i = 0; i < oldest && i < active; ++i)
            otherAmongOldest = otherAmongOldest || m_active[static_cast<std::size_t>(i)].note != note;
        // Voices of the same note are cut if there is room for all zones anyway, or if a voice of
        // another note is among those that would give way.
        if (!sameNote.empty() && (m_zoneCount <= limit - active || m_active.empty() || otherAmongOldest)) {
            for (const MidiVoiceRecord& record : sameNote) {
                VoiceUpdate(record.voiceId, note, 0.0f, record.zone);
                // A cut voice may still be in m_active, so the local limit grows by one for each.
                // With 4 of 4 voices active and one cut, the limit becomes 5 and the new note
                // starts without stealing.
                ++limit;
            }
        }
    }

    while (static_cast<int>(m_active.size()) < limit && !remaining.empty()) {
        const int zone = remaining.front();
        remaining.pop_front();
        const int voice = NextVoiceId();
        // The record is added first, so it already exists while VoiceNew runs.
        m_active.push_back({voice, note, velocityValue, zone});
        VoiceNew(voice, note, velocityValue, zone);
    }
    while (!remaining.empty() && !m_active.empty()) {
        const int zone = remaining.front();
        remaining.pop_front();
        // The front voice is the fallback. With 60 and 64 held and 62 released but sounding
        // between them, 62 is taken; if all three keys are down, 60 is.
        std::size_t victim = 0;
        for (std::size_t i = 0; i < m_active.size(); ++i) {
            const MidiVoiceRecord& record = m_active[i];
            if (!m_keyDown[static_cast<std::size_t>(record.note)] || (record.note == note && record.zone == zone)) {
                victim = i;
                break;
            }
        }
        MidiVoiceRecord& record = MoveToBack(victim);
        // The copy is needed because the record is overwritten before the old note is remembered.
        const MidiVoiceRecord old = record;
        record.note = note;
        record.velocity = velocityValue;
        record.zone = zone;
        // Only a note whose key is still down is worth remembering, since NoteOff resumes it
        // later.
        if (m_keyDown[static_cast<std::size_t>(old.note)] && InputIsTrue(kRemember))
            m_stolen.push_back({old.note, static_cast<int>(old.velocity), old.zone});
        if (InputIsTrue(kStealAttack))
            VoiceAttack(record.voiceId, note, velocityValue, zone);
        else
            VoiceUpdate(record.voiceId, note, velocityValue, zone);
    }
}

void CInstMidiToMultiVoice::NoteOff(int note, int velocity)
{
    m_keyDown[static_cast<std::size_t>(note)] = false;
    CEngineLock lock;
    // This must precede the loop, or a voice could resume the very note whose key just went up.
    RemoveStolen(note);
    // Ids are collected instead of positions, because the loop reorders m_active and voices can
    // leave it; each position is looked up afresh.
    TVoiceList<int> playing; // newest first
    for (auto record = m_active.rbegin(); record != m_active.rend(); ++record)
        if (record->note == note)
            playing.push_back(record->voiceId);
    for (int voice : playing) {
        const std::size_t position = PositionOf(voice);
        if (position >= m_active.size())
            continue; // finished meanwhile
        if (m_stolen.empty()) {
            VoiceRelease(voice, note, static_cast<float>(velocity), m_active[position].zone);
            continue;
        }
        // The most recently stolen note returns first. With a limit of 1 and remembering on,
        // pressing 60 then 64 and releasing 64 puts the voice back on 60 at its original velocity.
        const StolenNote resumed = m_stolen.back();
        m_stolen.pop_back();
        // At the front, the resumed voice is the first considered for the next steal.
        MidiVoiceRecord& record = MoveToFront(position);
        record.note = resumed.note;
        record.velocity = static_cast<float>(resumed.velocity);
        record.zone = resumed.zone;
        if (InputIsTrue(kResumeAttack))
            VoiceAttack(voice, resumed.note, record.velocity, resumed.zone);
        else
            VoiceUpdate(voice, resumed.note, record.velocity, resumed.zone);
    }
}

void CInstMidiToMultiVoice::AllNotesOff()
{
    CEngineLock lock;
    // The loop runs over a copy, so voices leaving m_active during a release do not disturb it.
    // Releasing directly instead of through NoteOff keeps remembered notes from resuming.
    for (const MidiVoiceRecord& record : TVoiceList<MidiVoiceRecord>(m_active))
        VoiceRelease(record.voiceId, record.note, 0.0f, 0);
    m_stolen.clear();
    m_keyDown.fill(false);
}

REGISTER_COMPONENT_CLASS(CInstMidiToMultiVoice, CreateComponentOf<CInstMidiToMultiVoice>);
