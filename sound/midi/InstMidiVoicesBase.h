#pragma once

// What the two MIDI-to-voices components share: the voices they have
// started (oldest first, the first candidate for stealing), the keys held,
// the notes whose voices were stolen while their key was held (the most
// recent on top), the note offs held back by the sustain pedal, and the
// handling of one message: notes, the sustain pedal (controller 64) and
// all notes off (controller 123), on every channel.
//
// A voice is started with L2R_VoiceNew on output 0, with the component as
// its owner; it keeps its record through steals, resumes and its release
// until the poly process reports it finished (VoiceFinished), or until the
// component forgets all its voices: before the engine recompiles, when it
// leaves the schematic and when it dies. Messages, voice calls and
// VoiceFinished all run under EngineMutex.

#include "model/Inst.h"
#include "model/MidiMessage.h"
#include "sound/EngineListeners.h"
#include "sound/Voices.h"

#include <array>
#include <vector>

struct MidiVoiceRecord {
    int voiceId;
    int note;
    float velocity;
    int zone;
};

class CInstMidiVoicesBase : public CInst, public IPreCompileListener, public IVoices {
public:
    ~CInstMidiVoicesBase() override;

    void OnInserted() override;
    void OnRemoved() override;
    void L2R_Midi(int id, const CMidiMessage& message, short index) override;
    void L2R_MidiAllNotesOff(int id, short index) override;
    void OnPreCompile() override { ForgetAllVoices(); }
    void VoiceFinished(DWORD voiceId) override;

    const std::vector<MidiVoiceRecord>& GetActiveVoices() const { return m_active; }
    bool IsSustained() const { return m_sustain; }

protected:
    struct StolenNote {
        int note;
        int velocity;
        int zone;
    };

    // sustainCutInput: the Boolean input that plays a note's held note offs
    // before it sounds again while the pedal is down.
    CInstMidiVoicesBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, int sustainCutInput);

    virtual void NoteOn(int note, int velocity) = 0;
    virtual void NoteOff(int note, int velocity) = 0;
    virtual void AllNotesOff() = 0;
    // The next id of the class's own counter, from 1.
    virtual int NextVoiceId() = 0;

    bool InputIsTrue(int index);
    int InputInt(int index);
    void ForgetAllVoices();
    void RemoveStolen(int note);
    // Moves the record at position to the end (to the front) of the list.
    MidiVoiceRecord& MoveToBack(std::size_t position);
    MidiVoiceRecord& MoveToFront(std::size_t position);
    std::size_t PositionOf(int voiceId) const;

    void VoiceNew(int voice, int note, float velocity, int tag);
    void VoiceAttack(int voice, int note, float velocity, int tag);
    void VoiceUpdate(int voice, int note, float velocity, int tag);
    void VoiceRelease(int voice, int note, float velocity, int tag);

    // The room each list has before it must grow.
    static constexpr std::size_t kListRoom = 256;

    std::vector<MidiVoiceRecord> m_active;
    std::array<bool, 128> m_keyDown{};
    std::vector<StolenNote> m_stolen; // the back is the most recent
    std::vector<CMidiMessage> m_heldNoteOffs;
    bool m_sustain = false;

private:
    void SetRegistered(bool registered);
    void PlayHeldNoteOffs();

    const int m_sustainCutInput;
    int m_messageId = 0; // the id of the message being handled: the inputs are read with it
    bool m_registered = false;
};
