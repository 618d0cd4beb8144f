#pragma once

// Colour matrices for drawing bitmaps: 373 reads 25 numbers from a text,
// 374 changes one element of a matrix passing through. A matrix is 5 x 5
// floats row by row (red, green, blue, alpha, constant); a pull hands out
// a scratch copy that the consumer may change. GUI thread only.

#include "model/Inst.h"
#include "platform/GdiplusTypes.h"

class CInstColorMatrix : public CInst {
public:
    CInstColorMatrix(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    void Initialise() override;
    void L2R_TriggerId(int id, short index) override;
    Gdiplus::ColorMatrix* R2L_GetColorMatrix(int id, short index) override;
    bool R2L_GetBoolean(int id, short index) override;

    const Gdiplus::ColorMatrix& GetMatrix() const { return m_matrix; }

    // What a parse of the text leaves: success, and the 25 numbers of the
    // buffer shared by every colour-matrix component, whose elements a
    // short text does not reach keep what an earlier parse put there.
    struct Parsed {
        bool ok = false;
        Gdiplus::ColorMatrix numbers{};
    };
    static Parsed Parse(CString text);

private:
    void Rebuild(const CString& text);

    Gdiplus::ColorMatrix m_matrix{};
    Gdiplus::ColorMatrix m_scratch{};
    bool m_parsed = false;
};

class CInstColorMatrixSet : public CInst {
public:
    using CInst::CInst;
    Gdiplus::ColorMatrix* R2L_GetColorMatrix(int id, short index) override;
};
