#pragma once

// A constant for test schematics that a plug-in loads: output 0 answers
// the component's label as a String, output 1 the label read as a Float.
// The label is saved with every component, so the constant survives the
// plug-in stream. Registered for type id 971 in the tool and engine test
// programs and in the tool tests' plug-in runtime.

#include "model/Inst.h"

class CTestTextSource : public CInst {
public:
    static constexpr short kTypeId = 971;

    CTestTextSource(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString R2L_GetString(int /*id*/, short /*index*/) override { return GetLabel(); }
    float R2L_GetFloat(int id, short index) override;
    // Sends a trigger from both outputs, as an edited constant does.
    void Fire();
};
