#pragma once

// Type-adaptive components that pass their input's values through
// unchanged and only decide which triggers pass.
//
// CInstAllTriggerSwitch: a trigger on the value input passes while the
// Boolean gate (input 1) is true. CInstAllTriggerBlocker: no trigger
// passes.

#include "model/InstAllBase.h"

class CInstAllPassThrough : public CInstAllBase {
public:
    using CInstAllBase::CInstAllBase;
    bool CanChangeOutputType(short /*index*/) override { return true; }

    // Input 0 pulled with the same id (and scale) when the output exists
    // and has the pull's type; nothing is held.
    bool R2L_GetBoolean(int id, short index) override;
    int R2L_GetInt(int id, short index) override;
    float R2L_GetFloat(int id, short index) override;
    CString R2L_GetString(int id, short index) override;
    RectF* R2L_GetArea(int id, short index) override;
    Gdiplus::StringFormat* R2L_GetStringFormat(int id, short index) override;
    Gdiplus::Color* R2L_GetColor(int id, short index) override;
    Gdiplus::Pen* R2L_GetPen(int id, float scale, short index) override;
    Gdiplus::Font* R2L_GetFont(int id, float scale, short index) override;
    Gdiplus::Bitmap* R2L_GetBitmap(int id, short index) override;
    IntArray* R2L_GetIntArray(int id, short index) override;
    FloatArray* R2L_GetFloatArray(int id, short index) override;
    StringArray* R2L_GetStringArray(int id, short index) override;

private:
    // Input 0 when output index has the type, else null.
    CConnectorIn* SourceFor(short index, int type);
};

class CInstAllTriggerSwitch : public CInstAllPassThrough {
public:
    using CInstAllPassThrough::CInstAllPassThrough;
    CString GetName() override { return "Trigger Switch"; }
    CString GetDescription() override { return "Passes the input's triggers while the gate is true"; }
    const TypeRows& GetTypeCombinations() override;
    bool CanChangeInputType(short index) override { return index == 0; }
    void L2R_TriggerId(int id, short index) override;
};

class CInstAllTriggerBlocker : public CInstAllPassThrough {
public:
    using CInstAllPassThrough::CInstAllPassThrough;
    CString GetName() override { return "Trigger Blocker"; }
    CString GetDescription() override { return "Passes the input's values but none of its triggers"; }
    const TypeRows& GetTypeCombinations() override;
    bool CanChangeInputType(short /*index*/) override { return true; }
};
