#pragma once

// CInstAllChanged: remembers the last value of its input and passes a
// trigger on, with a new run-time id, only when the value that arrives
// differs from the remembered one; its output offers the remembered value.
// The remembered value is saved with the component.

#include "model/InstAllBase.h"
#include "platform/GdiplusTypes.h"

class CInstAllChanged : public CInstAllBase {
public:
    CInstAllChanged(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Changed"; }
    CString GetDescription() override { return "Passes a trigger on when the input's value changed"; }
    const TypeRows& GetTypeCombinations() override;
    bool CanChangeInputType(short /*index*/) override { return true; }

    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    // A type change takes the input's current value without firing.
    void OnTypesChanged(int id) override;
    // Every trigger runs the check.
    void L2R_TriggerId(int id, short index) override;

    // The remembered value; the zero value unless the output has the pulled
    // type and the buffer holds that kind.
    bool R2L_GetBoolean(int id, short index) override;
    int R2L_GetInt(int id, short index) override;
    float R2L_GetFloat(int id, short index) override;
    CString R2L_GetString(int id, short index) override;
    RectF* R2L_GetArea(int id, short index) override;
    Gdiplus::Color* R2L_GetColor(int id, short index) override;
    IntArray* R2L_GetIntArray(int id, short index) override;
    FloatArray* R2L_GetFloatArray(int id, short index) override;
    StringArray* R2L_GetStringArray(int id, short index) override;

    // Pulls the input by its type and remembers the value when it differs;
    // true when it did. A buffer of another kind never counts as equal.
    bool CheckForChange(int id);

    // Buffer kinds, by the type of input 0.
    enum Kind { kNone, kFloat, kInt, kString, kBoolean, kColour, kArea, kFloatArray, kIntArray, kStringArray };
    static Kind KindOfType(int type);
    Kind GetBufferKind() const { return m_kind; }

private:
    struct Value {
        float f = 0.0f;
        int i = 0;
        CString s;
        bool b = false;
        Gdiplus::Color colour{0xFF000000};
        RectF area;
        FloatArray floats;
        IntArray ints;
        StringArray strings;
    };
    Value PullValue(Kind kind, int id);
    static bool Differs(Kind kind, const Value& a, const Value& b);
    void MakeBuffer(Kind kind);
    bool Holds(short index, int type, Kind kind);

    Kind m_kind = kNone;
    Value m_value;
};
