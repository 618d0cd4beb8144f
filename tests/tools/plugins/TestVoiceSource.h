#pragma once

// A voice source for rendering poly schematics without MIDI: at the start
// of each of the first N audio blocks it starts one voice (voice k has id
// k + 1, note 60 + k and velocity 100), and at the start of block N + 2 it
// releases them all. N is its label. Output 0 carries the voices, output 1
// a Float of 16 for stream code to read as a value.

#include "model/Inst.h"
#include "sound/StreamEndPoint.h"
#include "sound/Voices.h"

class CTestVoiceSource : public CInst, public IBufferedInput, public IVoices {
public:
    static constexpr short kTypeId = 970;
    static constexpr float kValue = 16.0f;

    CTestVoiceSource(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CTestVoiceSource() override;

    float R2L_GetFloat(int /*id*/, short /*index*/) override { return kValue; }
    void OnBlockStart(int count) override;
    void VoiceFinished(DWORD voiceId) override;

    int GetFinishedCount() const { return m_finished; }

private:
    int m_block = 0;
    int m_finished = 0;
};
