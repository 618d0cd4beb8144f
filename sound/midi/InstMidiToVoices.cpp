/*
 * Plays the notes that the base class picks out of MIDI messages by starting, stealing, cutting
 * and releasing voices on output 0. NoteOn either starts a voice with a fresh id or takes over a
 * record in m_active, whose order decides which voice goes first. A key whose note was stolen may
 * wait in m_stolen, and NoteOff hands freed voices back to the notes waiting there. A record
 * outlasts its release, so a voice that is still fading counts towards the limit until
 * VoiceFinished removes it.
 */
#include "sound/midi/InstMidiToVoices.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "sound/EngineMutex.h"
#include "sound/midi/MidiEngine.h"
#include "sound/midi/VoiceList.h"

#include <atomic>

namespace {

// The values are input pin indexes, so their order must match the order of the symbol's input
// connectors.
enum Input { kMidi, kLimit, kRemember, kStealAttack, kResumeAttack, kCut, kSustainCut };

// Shared by the instances of this class, so that two components do not give out the same voice id.
std::atomic<int> g_nextVoiceId{1};

} // namespace

CInstMidiToVoices::CInstMidiToVoices(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstMidiVoicesBase(typeId, engine, parent, x, y, kSustainCut)
{
    // The alias id has no symbol of its own: the connectors come from the main id's.
    if (GetInputCount() == 0 && GetOutputCount() == 0)
        if (CPrimitiveSymbol* symbol = GetPrimitiveSymbol(kTypeId)) {
            symbol->CreateOutputConnectors(*this);
            symbol->CreateInputConnectors(*this);
        }
}

int CInstMidiToVoices::NextVoiceId()
{
    return g_nextVoiceId.fetch_add(1);
}

// With limit 2 and held notes 60 and 64, note 67 finds no key up and takes the voice of 60,
// leaving the order 64, 67. The note indexes m_keyDown and must lie in 0 to 127.
void CInstMidiToVoices::NoteOn(int note, int velocity)
{
    m_keyDown[static_cast<std::size_t>(note)] = true;
    CEngineLock lock;
    if (IMidiEngine* engine = MidiEngineOf(GetEngine()))
        engine->ClearRunStateFlag();
    int limit = GetInput(kLimit)->HasLinks() ? InputInt(kLimit) : kUnlinkedLimit;
    const float velocityValue = static_cast<float>(velocity);

    TVoiceList<int> sameNote;
    for (const MidiVoiceRecord& record : m_active)
        if (record.note == note)
            sameNote.push_back(record.voiceId);
    const int active = static_cast<int>(m_active.size());
    const bool cutAsked = InputIsTrue(kCut) || (m_sustain && InputIsTrue(kSustainCut));
    // Skipped when the list is full and its oldest voice already plays this note, because the
    // search below then picks that voice at index 0.
    if (cutAsked && !sameNote.empty() && (active < limit || m_active.empty() || m_active.front().note != note)) {
        // The cut voices keep their records until they finish.
        for (int voice : sameNote) {
            VoiceUpdate(voice, note, 0.0f, 0);
            // Makes up for the record that the cut voice keeps: with limit 2 and voices on 64 and
            // 60, a cut 60 raises the limit to 3 and the new voice can start.
            ++limit;
        }
    }

    if (static_cast<int>(m_active.size()) < limit) {
        const int voice = NextVoiceId();
        m_active.push_back({voice, note, velocityValue, 0});
        VoiceNew(voice, note, velocityValue, 0);
        return;
    }
    // Reached with an empty list when the limit is 0 or less: there is nothing to steal.
    if (m_active.empty())
        return;
    std::size_t victim = 0;
    for (std::size_t i = 0; i < m_active.size(); ++i)
        if (!m_keyDown[static_cast<std::size_t>(m_active[i].note)] || m_active[i].note == note) {
            victim = i;
            break;
        }
    MidiVoiceRecord& record = MoveToBack(victim);
    const int oldNote = record.note;
    const float oldVelocity = record.velocity; // the record keeps the first velocity
    record.note = note;
    // If the note stole its own voice it is remembered too, but NoteOff removes that entry before
    // it looks for a note to resume.
    if (m_keyDown[static_cast<std::size_t>(oldNote)] && InputIsTrue(kRemember))
        m_stolen.push_back({oldNote, static_cast<int>(oldVelocity), 0});
    if (InputIsTrue(kStealAttack))
        VoiceAttack(record.voiceId, note, velocityValue, 0);
    else
        VoiceUpdate(record.voiceId, note, velocityValue, 0);
}

void CInstMidiToVoices::NoteOff(int note, int velocity)
{
    m_keyDown[static_cast<std::size_t>(note)] = false;
    CEngineLock lock;
    // Done first, so that a note whose key has just gone up cannot be resumed below.
    RemoveStolen(note);
    TVoiceList<int> playing;
    for (const MidiVoiceRecord& record : m_active)
        if (record.note == note)
            playing.push_back(record.voiceId);
    // Works from ids and looks up the position anew, since moving or finishing a voice shifts the
    // records.
    for (int voice : playing) {
        const std::size_t position = PositionOf(voice);
        if (position >= m_active.size())
            continue; // finished meanwhile
        if (m_stolen.empty()) {
            // A released voice keeps its record until it has finished.
            VoiceRelease(voice, note, static_cast<float>(velocity), 0);
            continue;
        }
        const StolenNote resumed = m_stolen.back();
        m_stolen.pop_back();
        // At the front, the resumed voice is the first candidate for the next steal.
        MidiVoiceRecord& record = MoveToFront(position);
        record.note = resumed.note;
        if (InputIsTrue(kResumeAttack))
            VoiceAttack(voice, resumed.note, static_cast<float>(resumed.velocity), 0);
        else
            VoiceUpdate(voice, resumed.note, static_cast<float>(resumed.velocity), 0);
    }
}

void CInstMidiToVoices::AllNotesOff()
{
    CEngineLock lock;
    // Walks a copy, so that a voice finishing during the calls cannot disturb the loop.
    for (const MidiVoiceRecord& record : TVoiceList<MidiVoiceRecord>(m_active)) {
        if (m_keyDown[static_cast<std::size_t>(record.note)])
            VoiceRelease(record.voiceId, record.note, 0.0f, 0);
        else
            VoiceUpdate(record.voiceId, record.note, 0.0f, 0);
    }
    m_stolen.clear();
    m_keyDown.fill(false);
}

REGISTER_COMPONENT_CLASS(CInstMidiToVoices, CreateComponentOf<CInstMidiToVoices>);
