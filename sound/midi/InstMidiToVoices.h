#pragma once

// CInstMidiToVoices (365, and 486 with the same pins): MIDI notes to the
// voices of a poly section, every note in one zone (tag 0). Up to the voice
// limit (input 1; 1,000,000 unlinked) every note gets a voice of its own;
// beyond it a note steals the oldest voice whose key is up or that plays
// the same note, else the oldest. Input 2 remembers a stolen note while its
// key is held, so that it gets its voice back when a newer note ends;
// inputs 3 and 4 make stolen and resumed voices attack again rather than
// glide; inputs 5 and 6 make a repeated note cut the voices already playing
// it (6 only while the pedal is down, playing that note's held note offs
// first).

#include "sound/midi/InstMidiVoicesBase.h"

class CInstMidiToVoices : public CInstMidiVoicesBase {
public:
    static constexpr short kTypeId = 365;
    static constexpr short kAliasTypeId = 486;
    static constexpr int kUnlinkedLimit = 1000000;

    CInstMidiToVoices(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "Midi To Voices"; }
    CString GetDescription() override { return "Plays MIDI notes as the voices of a poly section"; }

protected:
    void NoteOn(int note, int velocity) override;
    void NoteOff(int note, int velocity) override;
    void AllNotesOff() override;
    int NextVoiceId() override;
};
