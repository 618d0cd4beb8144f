#pragma once

// A line cap made of a path: the figure drawn at a line's end, in units of
// the pen's width (times the width scale), x across the line and y out of
// it; the line is shortened by the base inset. It keeps copies of its
// paths and its settings for the pens that take it (platform/CairoStroke.h
// draws it).

#include "platform/GdiplusPath.h"

#include <memory>

namespace Gdiplus {

class CustomLineCap : public StatusRecord {
public:
    // Either path may be null; the ones given are copied.
    CustomLineCap(const GraphicsPath* fillPath, const GraphicsPath* strokePath, LineCap baseCap = LineCapFlat,
                  REAL baseInset = 0);
    CustomLineCap(const CustomLineCap& other);
    CustomLineCap& operator=(const CustomLineCap&) = delete;
    CustomLineCap* Clone() const { return new CustomLineCap(*this); }

    Status SetWidthScale(REAL widthScale);
    REAL GetWidthScale() const { return m_widthScale; }
    Status SetStrokeCaps(LineCap startCap, LineCap endCap);
    LineCap GetStrokeStartCap() const { return m_strokeStartCap; }
    LineCap GetStrokeEndCap() const { return m_strokeEndCap; }
    Status SetStrokeJoin(LineJoin lineJoin);
    LineJoin GetStrokeJoin() const { return m_strokeJoin; }
    LineCap GetBaseCap() const { return m_baseCap; }
    REAL GetBaseInset() const { return m_baseInset; }
    const GraphicsPath* FillPath() const { return m_fillPath.get(); }
    const GraphicsPath* StrokePath() const { return m_strokePath.get(); }

private:
    std::unique_ptr<GraphicsPath> m_fillPath;
    std::unique_ptr<GraphicsPath> m_strokePath;
    LineCap m_baseCap;
    REAL m_baseInset;
    REAL m_widthScale = 1;
    LineCap m_strokeStartCap = LineCapFlat;
    LineCap m_strokeEndCap = LineCapFlat;
    LineJoin m_strokeJoin = LineJoinMiter;
};

} // namespace Gdiplus
