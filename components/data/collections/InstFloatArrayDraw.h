#pragma once

// The draw array: straight lines written into a float array while the pen
// input is down, one segment per draw trigger.

#include "model/Inst.h"
#include "model/InstTypes.h"

// Inputs: 0 size, 1 index, 2 value, 3 pen down, 4 draw, 5 array. Output 0
// the array.
class CInstFloatArrayDraw : public CInst {
public:
    using CInst::CInst;
    CString GetName() override { return "Float Array Draw"; }
    CString GetDescription() override { return "Draws lines into a float array while the pen is down"; }
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    FloatArray* R2L_GetFloatArray(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    void Draw(int id);
    int ClampedIndex(int id);

    FloatArray m_array;
    int m_lastIndex = 0;
    float m_lastValue = 0.0f;
    bool m_stroke = false;
};
