#pragma once

// CInstStreamToFloat (type 227): samples a mono stream into a Float value.
// Its code stores lane 0 of the input into m_value every sample; a trigger
// at input 1 sends the value on the Float output when it changed (or
// nothing was sent yet). It is a stream end point, so the main routine
// includes its code although its stream leads to no audio output.

#include "sound/InstStreamEndPoint.h"

class CInstStreamToFloat : public CInstStreamEndPoint {
public:
    static constexpr short kTypeId = 227;

    CInstStreamToFloat(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstStreamToFloat() override;

    void L2R_TriggerId(int id, short index) override;
    float R2L_GetFloat(int /*id*/, short /*index*/) override { return m_sentValue; }

    // The value the code stored last.
    float GetSampledValue() const;

private:
    alignas(4) float m_value = 0.0f; // written by generated code
    float m_sentValue = 0.0f;
    bool m_nothingSent = true;
};
