#pragma once

// A value for poly schematics to read: output 0 is a Float of 16, which
// stream code reads as a value written into every voice's data block.

#include "model/Inst.h"

class CTestValueSource : public CInst {
public:
    static constexpr short kTypeId = 970;
    static constexpr float kValue = 16.0f;

    CTestValueSource(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    float R2L_GetFloat(int /*id*/, short /*index*/) override { return kValue; }
};
