/*
 * Note messages maintain a list of held keys, from which the current note is taken; the outputs
 * are then triggered and their values pulled through the R2L methods. Both members are updated
 * before the first trigger, so a pull made in response sees the new state.
 */
#include "sound/midi/InstMidiMono.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorOut.h"
#include "model/MidiMessage.h"
#include "sound/NoteFrequencyTable.h"
#include "sound/midi/MidiEngine.h"

#include <algorithm>

namespace {

constexpr BYTE kNoteOff = 0x80;
constexpr BYTE kNoteOn = 0x90;
constexpr float kHalfRateWithoutEngine = 22050.0f;

} // namespace

CInstMidiMono::CInstMidiMono(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstMidiReader(typeId, engine, parent, x, y)
{
    // A key is held at most once: with room for every key the list never
    // grows while MIDI comes in on the audio thread.
    m_held.reserve(128);
}

bool CInstMidiMono::ReactsTo(const CMidiMessage& message) const
{
    return message.m_status == kNoteOff || message.m_status == kNoteOn;
}

void CInstMidiMono::L2R_Midi(int /*id*/, const CMidiMessage& message, short /*index*/)
{
    const int note = message.m_data1;
    const auto held = std::find(m_held.begin(), m_held.end(), note);
    // A note-on with velocity 0 counts as a release and falls through to the next branch.
    if (message.m_status == kNoteOn && message.m_data2 > 0) {
        // A repeated press keeps the key's place in the order and triggers nothing.
        if (held != m_held.end())
            return;
        m_held.push_back(note);
        m_note = note;
    } else if (message.m_status == kNoteOff || message.m_status == kNoteOn) {
        if (held == m_held.end())
            return;
        m_held.erase(held);
        // With 60 and 64 held, releasing 64 brings back 60; releasing 60 leaves 64, but the
        // outputs still fire because the count changed.
        if (!m_held.empty())
            m_note = m_held.back();
    } else {
        return;
    }
    for (int output = 0; output < 3; ++output)
        GetOutput(output)->Trigger(NewTriggerId());
}

float CInstMidiMono::RelativeFrequency()
{
    IMidiEngine* engine = MidiEngineOf(GetEngine());
    const float halfRate = engine ? engine->GetSampleRate() / 2.0f : kHalfRateWithoutEngine;
    return GetNoteFrequency(m_note) / halfRate;
}

int CInstMidiMono::R2L_GetInt(int /*id*/, short index)
{
    switch (index) {
    case 0: return m_note;
    case 1: return static_cast<int>(m_held.size());
    case 2: return static_cast<int>(RelativeFrequency());
    default: return 0;
    }
}

float CInstMidiMono::R2L_GetFloat(int id, short index)
{
    // The fraction bypasses R2L_GetInt, whose cast would truncate a value such as 0.02 to 0.
    return index == 2 ? RelativeFrequency() : static_cast<float>(R2L_GetInt(id, index));
}

REGISTER_COMPONENT_CLASS(CInstMidiMono, CreateComponentOf<CInstMidiMono>);
