#pragma once

// Brushes fill, pens outline. Both are plain descriptions; the graphics
// turns them into the drawing library's sources when it draws.

#include "platform/GdiplusTypes.h"

namespace Gdiplus {

enum BrushType {
    BrushTypeSolidColor = 0,
};

class Brush {
public:
    virtual ~Brush() = default;
    BrushType GetType() const { return m_type; }
    virtual Brush* Clone() const = 0;
    Status GetLastStatus();

protected:
    explicit Brush(BrushType type) : m_type(type) {}
    Brush(const Brush&) = default;

    Status m_lastStatus = Ok;

private:
    BrushType m_type;
};

class SolidBrush : public Brush {
public:
    explicit SolidBrush(const Color& color) : Brush(BrushTypeSolidColor), m_color(color) {}
    Brush* Clone() const override { return new SolidBrush(*this); }
    Status GetColor(Color* color) const;
    Status SetColor(const Color& color);

private:
    Color m_color;
};

// Widths are in world units; a width of 0 draws one pixel wide.
class Pen {
public:
    explicit Pen(const Color& color, REAL width = 1.0f) : m_color(color), m_width(width) {}

    Status SetDashStyle(DashStyle dashStyle);
    DashStyle GetDashStyle() const { return m_dashStyle; }
    Status SetStartCap(LineCap cap);
    Status SetEndCap(LineCap cap);
    LineCap GetStartCap() const { return m_startCap; }
    LineCap GetEndCap() const { return m_endCap; }
    Status SetWidth(REAL width);
    REAL GetWidth() const { return m_width; }
    Status SetColor(const Color& color);
    Status GetColor(Color* color) const;
    Pen* Clone() const { return new Pen(*this); }
    Status GetLastStatus();

private:
    Status Record(Status status);

    Color m_color;
    REAL m_width;
    DashStyle m_dashStyle = DashStyleSolid;
    LineCap m_startCap = LineCapFlat;
    LineCap m_endCap = LineCapFlat;
    Status m_lastStatus = Ok;
};

} // namespace Gdiplus
