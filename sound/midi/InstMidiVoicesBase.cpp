/*
 * Decodes incoming MIDI messages into the NoteOn, NoteOff and AllNotesOff calls that a derived
 * class implements, and gives that class the voice list and the voice calls it needs. L2R_Midi
 * stores the message id before anything else, because the inputs are read with it. While the pedal
 * is down, note offs wait in m_heldNoteOffs and reach NoteOff when the pedal goes up or, if the
 * sustain cut input is true, when the same note is struck again. Voices come back through
 * VoiceFinished, which drops their records.
 */
#include "sound/midi/InstMidiVoicesBase.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "sound/EngineMutex.h"
#include "sound/SoundEngine.h"
#include "sound/midi/VoiceList.h"

#include <algorithm>

namespace {

// Status values are compared whole: the channel is kept apart in m_channel.
constexpr BYTE kNoteOff = 0x80;
constexpr BYTE kNoteOn = 0x90;
constexpr BYTE kControlChange = 0xB0;
constexpr int kSustainPedal = 64;
constexpr int kAllNotesOff = 123;
// Controller values 64 to 127 mean pedal down, 0 to 63 pedal up.
constexpr int kPedalDown = 64;

} // namespace

CInstMidiVoicesBase::CInstMidiVoicesBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y,
                                         int sustainCutInput)
    : CInst(typeId, engine, parent, x, y), IPreCompileListener(engine), m_sustainCutInput(sustainCutInput)
{
    // Room made here, off the audio thread, where messages change the lists.
    m_active.reserve(kListRoom);
    m_stolen.reserve(kListRoom);
    m_heldNoteOffs.reserve(kListRoom);
    SetRegistered(true);
}

CInstMidiVoicesBase::~CInstMidiVoicesBase()
{
    ForgetAllVoices();
    SetRegistered(false);
}

// Repeating the current state does nothing. Without an engine m_registered stays false, so that a
// later call, such as the one from OnInserted, tries again.
void CInstMidiVoicesBase::SetRegistered(bool registered)
{
    if (registered == m_registered)
        return;
    if (registered) {
        ListenTo(GetEngine());
        if (!HasEngine())
            return;
        Register();
    } else {
        Unregister();
    }
    m_registered = registered;
}

void CInstMidiVoicesBase::OnInserted()
{
    CInst::OnInserted();
    SetRegistered(true);
}

void CInstMidiVoicesBase::OnRemoved()
{
    if (SoundEngineOf(GetEngine())) {
        ForgetAllVoices();
        SetRegistered(false);
    }
    CInst::OnRemoved();
}

// A missing input reads as false, and as 0 in InputInt.
bool CInstMidiVoicesBase::InputIsTrue(int index)
{
    CConnectorIn* input = GetInput(index);
    return input && input->GetBoolean(m_messageId);
}

int CInstMidiVoicesBase::InputInt(int index)
{
    CConnectorIn* input = GetInput(index);
    return input ? input->GetInt(m_messageId) : 0;
}

void CInstMidiVoicesBase::L2R_Midi(int id, const CMidiMessage& message, short /*index*/)
{
    CEngineLock lock;
    m_messageId = id;
    const int note = message.m_data1;
    const int value = message.m_data2;
    if (message.HasSysEx())
        return;
    // By MIDI convention a note on with velocity 0 is a note off.
    if (message.m_status == kNoteOff || (message.m_status == kNoteOn && value == 0)) {
        if (!m_sustain)
            NoteOff(note, value);
        else
            m_heldNoteOffs.emplace_back(kNoteOff, message.m_channel, note, value);
    } else if (message.m_status == kNoteOn) {
        if (m_sustain && InputIsTrue(m_sustainCutInput)) {
            // The held note offs of this note are played first, oldest first.
            for (std::size_t i = 0; i < m_heldNoteOffs.size();) {
                if (m_heldNoteOffs[i].m_data1 != note) {
                    ++i;
                    continue;
                }
                // Copied because the erase below overwrites or destroys the element.
                const CMidiMessage held = m_heldNoteOffs[i];
                m_heldNoteOffs.erase(m_heldNoteOffs.begin() + static_cast<std::ptrdiff_t>(i));
                // The pedal counts as up during this one call, then as down again before NoteOn
                // reads m_sustain.
                m_sustain = false;
                NoteOff(held.m_data1, held.m_data2);
                m_sustain = true;
            }
        }
        NoteOn(note, value);
    } else if (message.m_status == kControlChange && note == kSustainPedal) {
        if (value >= kPedalDown) {
            // Further values of 64 or more while the pedal is down change nothing.
            m_sustain = true;
        } else if (m_sustain) {
            // Cleared before the held note offs are played, so that NoteOff runs with the pedal
            // up.
            m_sustain = false;
            PlayHeldNoteOffs();
        }
    } else if (message.m_status == kControlChange && note == kAllNotesOff) {
        AllNotesOff();
    }
}

// Moves the note offs to a local list and empties the member first, so that the calls do not run
// over a list that could change under them. They are played in the order they arrived.
void CInstMidiVoicesBase::PlayHeldNoteOffs()
{
    struct HeldNote {
        BYTE note, velocity;
    };
    TVoiceList<HeldNote, 256> held;
    for (const CMidiMessage& noteOff : m_heldNoteOffs)
        held.push_back({noteOff.m_data1, noteOff.m_data2});
    m_heldNoteOffs.clear(); // keeps its room
    for (const HeldNote& noteOff : held)
        NoteOff(noteOff.note, noteOff.velocity);
}

void CInstMidiVoicesBase::L2R_MidiAllNotesOff(int id, short /*index*/)
{
    CEngineLock lock;
    m_messageId = id;
    AllNotesOff();
}

void CInstMidiVoicesBase::VoiceFinished(DWORD voiceId)
{
    CEngineLock lock;
    // An id that is no longer listed, for instance after ForgetAllVoices, gives the list's size
    // and is ignored.
    const std::size_t position = PositionOf(static_cast<int>(voiceId));
    if (position < m_active.size())
        m_active.erase(m_active.begin() + static_cast<std::ptrdiff_t>(position));
}

// Sends no release to the voices; it drops the records alone. The pedal state and the held note
// offs stay as they are.
void CInstMidiVoicesBase::ForgetAllVoices()
{
    CEngineLock lock;
    m_active.clear();
    m_stolen.clear();
    m_keyDown.fill(false);
}

void CInstMidiVoicesBase::RemoveStolen(int note)
{
    std::erase_if(m_stolen, [note](const StolenNote& stolen) { return stolen.note == note; });
}

// The other records keep their order: position 1 of a, b, c, d gives a, c, d, b. The position must
// be below the list's size, and the reference holds until the list changes again.
MidiVoiceRecord& CInstMidiVoicesBase::MoveToBack(std::size_t position)
{
    std::rotate(m_active.begin() + static_cast<std::ptrdiff_t>(position),
                m_active.begin() + static_cast<std::ptrdiff_t>(position) + 1, m_active.end());
    return m_active.back();
}

// Position 2 of a, b, c, d gives c, a, b, d.
MidiVoiceRecord& CInstMidiVoicesBase::MoveToFront(std::size_t position)
{
    std::rotate(m_active.begin(), m_active.begin() + static_cast<std::ptrdiff_t>(position),
                m_active.begin() + static_cast<std::ptrdiff_t>(position) + 1);
    return m_active.front();
}

// Gives the list's size when the id is not found, so callers must compare before they index.
std::size_t CInstMidiVoicesBase::PositionOf(int voiceId) const
{
    const auto found = std::find_if(m_active.begin(), m_active.end(),
                                    [voiceId](const MidiVoiceRecord& record) { return record.voiceId == voiceId; });
    return static_cast<std::size_t>(found - m_active.begin());
}

// Passes this component as the owner, which is how VoiceFinished finds its way back; the later
// calls name the voice by its id alone.
void CInstMidiVoicesBase::VoiceNew(int voice, int note, float velocity, int tag)
{
    GetOutput(0)->VoiceNew(NewTriggerId(), voice, note, velocity, tag, this);
}

void CInstMidiVoicesBase::VoiceAttack(int voice, int note, float velocity, int tag)
{
    GetOutput(0)->VoiceAttack(NewTriggerId(), voice, note, velocity, tag);
}

void CInstMidiVoicesBase::VoiceUpdate(int voice, int note, float velocity, int tag)
{
    GetOutput(0)->VoiceUpdate(NewTriggerId(), voice, note, velocity, tag);
}

void CInstMidiVoicesBase::VoiceRelease(int voice, int note, float velocity, int tag)
{
    GetOutput(0)->VoiceRelease(NewTriggerId(), voice, note, velocity, tag);
}
