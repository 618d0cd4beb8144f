#pragma once

// The type-adaptive one-input maths components: Abs (the absolute value of
// a number or of every element), Length (of a text or an array) and Sum (of
// an array's elements).

#include "model/InstAllBase.h"

#include <initializer_list>
#include <variant>

// Shared by the three: every input may be typed by the user, and older ids
// that saved no type data read none.
class CInstAllUnary : public CInstAllBase {
public:
    CInstAllUnary(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y,
                  std::initializer_list<short> idsWithoutTypeData = {});
    bool CanChangeInputType(short /*index*/) override { return true; }
    // Passes a trigger on once per wave.
    void L2R_TriggerId(int id, short index) override;

private:
    int m_lastTriggerId = -1;
};

class CInstAllAbs : public CInstAllUnary {
public:
    CInstAllAbs(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Abs"; }
    CString GetDescription() override { return "The absolute value of a number or of every element"; }
    const TypeRows& GetTypeCombinations() override;
    float R2L_GetFloat(int id, short index) override;
    // The most negative Int is its own absolute value.
    int R2L_GetInt(int id, short index) override;
    FloatArray* R2L_GetFloatArray(int id, short index) override;
    IntArray* R2L_GetIntArray(int id, short index) override;

private:
    std::variant<std::monostate, FloatArray, IntArray> m_buffer;
    int m_cachedRequestId = -1;
};

class CInstAllLength : public CInstAllUnary {
public:
    using CInstAllUnary::CInstAllUnary;
    CString GetName() override { return "Length"; }
    CString GetDescription() override { return "The length of a text in bytes, or the element count of an array"; }
    const TypeRows& GetTypeCombinations() override;
    // Type data is saved from file version 152 on.
    void LoadData(CArchive& ar, WORD version) override;
    int R2L_GetInt(int id, short index) override;
    // Every trigger is passed on.
    void L2R_TriggerId(int id, short index) override;
};

class CInstAllSum : public CInstAllUnary {
public:
    CInstAllSum(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Sum"; }
    CString GetDescription() override { return "The sum of an array's elements"; }
    const TypeRows& GetTypeCombinations() override;
    // Both pulls share one single-precision sum per wave.
    float R2L_GetFloat(int id, short index) override;
    int R2L_GetInt(int id, short index) override;

private:
    float m_sum = 0.0f;
    int m_cachedRequestId = -1;
};
