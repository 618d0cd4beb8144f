#pragma once

// CInstVoiceFilterLayer (488): passes a voice stream on with each voice
// tagged by the layer its note and velocity fall into. Layer i spans the
// notes lowest[i] .. highest[i] and the velocities lowest[i] .. highest[i]
// of the four range arrays (a bound whose array is shorter is no bound);
// the first layer that holds the voice gives its tag: the layer value i,
// or i itself where the value array is shorter, or -1 when no layer holds
// it.

#include "model/Inst.h"

class CInstVoiceFilterLayer : public CInst {
public:
    static constexpr short kTypeId = 488;

    CInstVoiceFilterLayer(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "Voice Filter Layer"; }
    CString GetDescription() override { return "Tags each voice with the layer its note and velocity fall in"; }
    void Initialise() override;
    // Inputs 1 to 5 take their array again.
    void L2R_TriggerId(int id, short index) override;
    void L2R_VoiceNew(int id, int voice, int note, float velocity, int tag, IVoices* voices, short index) override;
    void L2R_VoiceAttack(int id, int voice, int note, float velocity, int tag, short index) override;
    void L2R_VoiceUpdate(int id, int voice, int note, float velocity, int tag, short index) override;
    void L2R_VoiceRelease(int id, int voice, int note, float velocity, int tag, short index) override;

    // The tag of a voice with this pitch and velocity (their low bytes).
    int ChooseLayer(int note, float velocity) const;

private:
    enum Range { kLowNote, kHighNote, kLowVelocity, kHighVelocity, kRangeCount };

    IntArray m_ranges[kRangeCount];
    IntArray m_values;
    int m_layerCount = 0;
};
