#pragma once

// CInstStreamToFloat (type 227): samples a mono stream into a Float value.
// Its code stores lane 0 of the input into m_value every sample; a trigger
// at input 1 sends the value on the Float output when it changed (or
// nothing was sent yet). It is a stream end point, so the main routine
// includes its code although its stream leads to no audio output.

#include "sound/InstStreamBase.h"
#include "sound/StreamEndPoint.h"

class CInstStreamToFloat : public CInstStreamBase, public IStreamEndPoint {
public:
    static constexpr short kTypeId = 227;

    CInstStreamToFloat(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstStreamToFloat() override;

    void OnInserted() override;
    void OnRemoved() override;
    void DetachLinks() override;
    void L2R_TriggerId(int id, short index) override;
    float R2L_GetFloat(int /*id*/, short /*index*/) override { return m_sentValue; }
    bool L2R_StreamIsActive(int /*id*/, short /*index*/) override { return true; }

    void Compile(int generation, int stage, BYTE* code, int& position) override;
    void AllocateOffsets(int generation, int& offset) override;
    void InitData(int generation, CMonoSoundProcess* process) override;

    // The value the code stored last.
    float GetSampledValue() const;

private:
    void SetRegistered(bool registered);

    alignas(4) float m_value = 0.0f; // written by generated code
    float m_sentValue = 0.0f;
    bool m_nothingSent = true;
};
