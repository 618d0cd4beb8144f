#pragma once

// CInstMidiToMultiVoice (492, and 1019 with the same pins): MIDI notes to
// voices in zones: a note plays in every zone whose four bounds (inputs 2
// to 5: lowest and highest note, lowest and highest velocity, one array
// element per zone, inclusive) admit it, with the zone's index as the
// voice's tag; without zone arrays every note plays in zone 0. Voices are
// started up to the limit (input 1; 0 unlinked, so nothing plays), then
// stolen as CInstMidiToVoices steals them, zone by zone. Inputs 6 to 10
// are that component's inputs 2 to 6.

#include "sound/midi/InstMidiVoicesBase.h"
#include "sound/midi/VoiceList.h"

#include <array>

class CInstMidiToMultiVoice : public CInstMidiVoicesBase {
public:
    static constexpr short kTypeId = 492;
    static constexpr short kAliasTypeId = 1019;
    static constexpr int kRecordValue = 2063;
    static constexpr WORD kRecordVersion = 111; // files from here on hold the value

    CInstMidiToMultiVoice(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "Midi To Multi Voice"; }
    CString GetDescription() override { return "Plays MIDI notes as voices in key and velocity zones"; }
    void Initialise() override;
    void L2R_TriggerId(int id, short index) override;
    void SaveData(CArchive& ar) override;
    void LoadData(CArchive& ar, WORD version) override;

    // The zones a note of that velocity plays in, ascending.
    std::vector<int> ZonesOf(int note, int velocity) const;
    // The same, into a list that calls no allocator for up to 64 zones.
    void ZonesOf(int note, int velocity, TVoiceList<int>& zones) const;
    int GetZoneCount() const { return m_zoneCount; }

protected:
    void NoteOn(int note, int velocity) override;
    void NoteOff(int note, int velocity) override;
    void AllNotesOff() override;
    int NextVoiceId() override;

private:
    void ReadZones(int zoneInput, int id);
    void CountZones();

    std::array<IntArray, 4> m_zones; // lowest note, highest note, lowest velocity, highest velocity
    int m_zoneCount = 0;             // the length of the longest array
};
