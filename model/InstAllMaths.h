#pragma once

// CInstAllMaths: the type-adaptive two-operand arithmetic base. Every value
// pull (Float, Int, String and the three arrays) is answered here in terms
// of four per-class operations; arrays are computed element by element,
// with a scalar operand applied to every element and the shorter of two
// arrays padded with absent operands. Array results are built once per
// run-time id and served from the component's buffer.

#include "model/InstAllBase.h"

#include <variant>

class CInstAllMaths : public CInstAllBase {
public:
    CInstAllMaths(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstAllMaths() override;

    // ---- The class's own operations (each: two operands and whether each is
    // present; an operand is absent past the end of the shorter array) ------------
    virtual CString ComputeIntString(int /*a*/, const CString& /*s*/, bool /*aPresent*/, bool /*sPresent*/)
    {
        return CString();
    }
    virtual CString ComputeString(const CString& /*a*/, const CString& /*b*/, bool /*aPresent*/, bool /*bPresent*/)
    {
        return CString();
    }
    // By default ComputeFloat of the converted operands, truncated toward
    // zero (NaN gives 0, values beyond the int range saturate).
    virtual int ComputeInt(int a, int b, bool aPresent, bool bPresent);
    virtual float ComputeFloat(float a, float b, bool aPresent, bool bPresent) = 0;

    // ---- Operations of the component table ---------------------------------------
    int R2L_GetInt(int id, short index) override;
    float R2L_GetFloat(int id, short index) override;
    CString R2L_GetString(int id, short index) override;
    IntArray* R2L_GetIntArray(int id, short index) override;
    FloatArray* R2L_GetFloatArray(int id, short index) override;
    StringArray* R2L_GetStringArray(int id, short index) override;
    // Passes a trigger on once per wave.
    void L2R_TriggerId(int id, short index) override;

    void FreeValueBuffer() { m_buffer = std::monostate{}; }

private:
    template <class List>
    List& SwitchBuffer();
    void BuildFloats(int id);
    void BuildInts(int id);
    void BuildStrings(int id);
    void BuildIntStrings(int id, int intSide);

    std::variant<std::monostate, FloatArray, IntArray, StringArray> m_buffer;
    int m_cachedRequestId = -1;
    int m_lastTriggerId = -1;
};

// Truncates toward zero; NaN gives 0 and values beyond the int range saturate.
int TruncateToInt(double value);
