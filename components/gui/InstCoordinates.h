#pragma once

// Small helpers around views and bitmaps: grid units to pixels and back
// (one grid unit is 8 pixels at zoom 1; 422 to 425), an area from four
// numbers (54), a point array from two float arrays (242), one pixel of a
// bitmap read (375) or written (376), and the box a text needs (1015).
// Areas are x, y, width and height; pulls answer the component's own
// record, valid until its next pull. GUI thread only.

#include "model/Inst.h"
#include "platform/GdiplusTypes.h"

// Multiplies a Float or an Area by a factor; forwards each trigger wave once.
class CInstGridScaling : public CInst {
public:
    CInstGridScaling(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, float factor);
    float R2L_GetFloat(int id, short index) override;
    RectF* R2L_GetArea(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    float m_factor;
    int m_lastForwarded = -2;
    RectF m_area;
};

template <int Eighths>
class CInstGridScalingOf : public CInstGridScaling {
public:
    CInstGridScalingOf(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
        : CInstGridScaling(typeId, engine, parent, x, y, Eighths / 8.0f)
    {}
};

// The same class for a Float and an Area pin: the symbol decides.
using CInstGridToPixel = CInstGridScalingOf<64>;
using CInstPixelToGrid = CInstGridScalingOf<1>;
class CInstGridToPixelArea : public CInstGridToPixel {
public:
    using CInstGridToPixel::CInstGridToPixel;
};
class CInstPixelToGridArea : public CInstPixelToGrid {
public:
    using CInstPixelToGrid::CInstPixelToGrid;
};

class CInstFloatToArea : public CInst {
public:
    using CInst::CInst;
    RectF* R2L_GetArea(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    RectF m_area;
};

class CInstGraphToPA : public CInst {
public:
    using CInst::CInst;
    PointArray* R2L_GetPointArray(int id, short index) override;

private:
    PointArray m_points;
    FloatArray m_x, m_y;
};

class CInstGetPixel : public CInst {
public:
    using CInst::CInst;
    void L2R_TriggerId(int id, short index) override;
    Gdiplus::Color* R2L_GetColor(int id, short index) override;

private:
    Gdiplus::Color m_colour{0xFF000000};
};

class CInstSetPixel : public CInst {
public:
    using CInst::CInst;
    void L2R_TriggerId(int id, short index) override;
};

class CInstMeasureText : public CInst {
public:
    using CInst::CInst;
    RectF* R2L_GetArea(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

    // The box the text takes in the layout rectangle on the graphics, in
    // the units of the layout and the font. Without a font: "Arial Black"
    // one unit high; without a format: centred both ways.
    static RectF Measure(Gdiplus::Graphics& g, const CString& text, const RectF& layout, const Gdiplus::Font* font,
                         const Gdiplus::StringFormat* format);

private:
    RectF m_area;
    int m_measuredId = -1;
};
