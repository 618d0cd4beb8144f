#pragma once

// CInstMidiMono (239): one note out of the notes held, the last one
// pressed (last-note priority): output 0 the current note, output 1 the
// number of keys held, output 2 the current note's frequency as a fraction
// of half the sample rate. When the last key goes up the note stays.

#include "sound/midi/InstMidiReaders.h"

#include <vector>

class CInstMidiMono : public CInstMidiReader {
public:
    static constexpr short kTypeId = 239;
    CInstMidiMono(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "Mono"; }
    CString GetDescription() override { return "The last note pressed of the notes held"; }
    void L2R_Midi(int id, const CMidiMessage& message, short index) override;
    int R2L_GetInt(int id, short index) override;
    float R2L_GetFloat(int id, short index) override;

private:
    bool ReactsTo(const CMidiMessage& message) const override;
    float RelativeFrequency();

    int m_note = 0;
    std::vector<int> m_held; // in the order pressed
};
