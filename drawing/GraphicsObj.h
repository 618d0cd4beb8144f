#pragma once

// CGraphicsObj: the base of the drawing elements of primitive symbols and
// panels: a rectangle in grid units, two colours, a visible flag and a
// shadow offset. Painting needs the graphics layer; until it exists the
// elements keep their geometry and paint nothing.

#include "platform/CString.h"
#include "platform/Geometry.h"
#include "platform/WinTypes.h"

namespace Gdiplus {
class Graphics;
}

// Measures text as the drawing layer will draw it. The symbol layout is
// given one; outside the editor there is none and nothing is measured.
class ITextMeasurer {
public:
    virtual ~ITextMeasurer() = default;
    // Width in grid units of one line of text at the font size (grid units).
    virtual float MeasureTextWidth(const CString& text, float fontSize) = 0;
};

class CGraphicsObj {
public:
    explicit CGraphicsObj(const RectF& rect, DWORD colour = 0xFF000000) : m_rect(rect), m_colour(colour) {}
    virtual ~CGraphicsObj() = default;

    // Draw the element moved by offset and multiplied by scale, when visible.
    virtual void Paint(Gdiplus::Graphics& /*g*/, float /*scale*/, const PointF& /*offset*/) {}
    virtual void DrawShadow(Gdiplus::Graphics& /*g*/, float /*scale*/, const PointF& /*offset*/) {}
    // Width and height as drawn; the plain shapes answer their rectangle.
    virtual SizeF Measure(ITextMeasurer* /*measurer*/) { return SizeF(m_rect.Width, m_rect.Height); }

    const RectF& GetRect() const { return m_rect; }
    virtual void SetRect(const RectF& rect) { m_rect = rect; }
    DWORD GetColour() const { return m_colour; }
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }

protected:
    RectF m_rect;
    DWORD m_colour;
    DWORD m_secondColour = 0x80808080;
    float m_shadowOffset = 0.4f;
    bool m_visible = true;
};
