#pragma once

// Small conversions with fixed connector types: an area to its four
// floats, the union of two areas, and an integer to a one-character text.

#include "model/Inst.h"

// Outputs 0 to 3: x, y, width and height of the last area seen.
class CInstAreaToFloat : public CInst {
public:
    using CInst::CInst;
    CString GetName() override { return "Area To Float"; }
    CString GetDescription() override { return "The position and size of an area"; }
    float R2L_GetFloat(int id, short index) override;
    // Every trigger re-reads the area and passes on over all four outputs.
    void L2R_TriggerId(int id, short index) override;

private:
    void ReadArea(int id);

    RectF m_last;
};

// The smallest area holding both; an input without an area gives the other.
class CInstAreaUnion : public CInst {
public:
    using CInst::CInst;
    CString GetName() override { return "Area Union"; }
    CString GetDescription() override { return "The smallest area that contains both areas"; }
    RectF* R2L_GetArea(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    RectF m_result;
    int m_lastTriggerId = -1;
};

// One character: the low 8 bits of the integer.
class CInstAsciiToString : public CInst {
public:
    using CInst::CInst;
    CString GetName() override { return "Character"; }
    CString GetDescription() override { return "The character whose code is the integer"; }
    CString R2L_GetString(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    int m_lastTriggerId = -1;
};
