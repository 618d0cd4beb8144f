#pragma once

// The basic shapes. Pen widths and font sizes are grid units; pens, brushes
// and fonts are made for each draw and freed at once.

#include "drawing/GraphicsObj.h"
#include "platform/CString.h"

#include <memory>

// An arc of the ellipse in the rectangle; angles in degrees, clockwise from the x axis.
class CGOArc : public CGraphicsObj {
public:
    CGOArc(const RectF& rect, const Gdiplus::Color& colour, float penWidth, float startAngle, float sweepAngle,
           int dashStyle);
    int GetType() const override { return 1; }
    void Draw(Gdiplus::Graphics* graphics, float zoom, const PointF* offset) override;

private:
    float m_penWidth;
    float m_startAngle;
    float m_sweepAngle;
    int m_dashStyle;
};

class CGOEllipse : public CGraphicsObj {
public:
    CGOEllipse(const RectF& rect, const Gdiplus::Color& colour, float penWidth, int dashStyle);
    int GetType() const override { return 3; }
    void Draw(Gdiplus::Graphics* graphics, float zoom, const PointF* offset) override;

private:
    float m_penWidth;
    int m_dashStyle;
};

class CGOEllipseFilled : public CGraphicsObj {
public:
    CGOEllipseFilled(const RectF& rect, const Gdiplus::Color& colour);
    int GetType() const override { return 4; }
    void Draw(Gdiplus::Graphics* graphics, float zoom, const PointF* offset) override;
};

// A line from (x, y) to (x + width, y + height) of its rectangle (width and
// height may be negative), with round caps.
class CGOLine : public CGraphicsObj {
public:
    CGOLine(const RectF& rect, const Gdiplus::Color& colour, float penWidth, int dashStyle);
    int GetType() const override { return 5; }
    void Draw(Gdiplus::Graphics* graphics, float zoom, const PointF* offset) override;

private:
    float m_penWidth;
    int m_dashStyle;
};

// A copy of a path in grid units; the rectangle is the path's bounds and
// SetRect leaves it so. A path that is flat in one direction keeps its
// extent in the other.
class CGOPath : public CGraphicsObj {
public:
    CGOPath(const Gdiplus::GraphicsPath* path, const Gdiplus::Color& colour, float penWidth, int dashStyle);
    int GetType() const override { return 7; }
    void SetRect(const RectF& /*rect*/) override {}
    void Draw(Gdiplus::Graphics* graphics, float zoom, const PointF* offset) override;

protected:
    // A fresh copy of the path at (point + offset) x zoom; null without a path.
    std::unique_ptr<Gdiplus::GraphicsPath> PlacedPath(float zoom, const PointF* offset) const;

    std::unique_ptr<Gdiplus::GraphicsPath> m_path;

private:
    float m_penWidth;
    int m_dashStyle;
};

class CGOPathFilled : public CGOPath {
public:
    CGOPathFilled(const Gdiplus::GraphicsPath* path, const Gdiplus::Color& colour);
    int GetType() const override { return 8; }
    void Draw(Gdiplus::Graphics* graphics, float zoom, const PointF* offset) override;
};

class CGORectFilled : public CGraphicsObj {
public:
    CGORectFilled(const RectF& rect, const Gdiplus::Color& colour);
    int GetType() const override { return 10; }
    void Draw(Gdiplus::Graphics* graphics, float zoom, const PointF* offset) override;
};

// Corners of one grid unit diameter.
class CGORoundRectFilled : public CGraphicsObj {
public:
    CGORoundRectFilled(const RectF& rect, const Gdiplus::Color& colour);
    int GetType() const override { return 11; }
    void Draw(Gdiplus::Graphics* graphics, float zoom, const PointF* offset) override;
};

// One line of text in a UI font (CreateUiFont), aligned horizontally as set
// (near at first) and centred vertically in its rectangle, not wrapped.
class CGOSingleLineText : public CGraphicsObj {
public:
    CGOSingleLineText(const RectF& rect, const CString& text, int fontId, float fontSize, const Gdiplus::Color& colour);
    int GetType() const override { return 14; }
    // The text measured at 8 pixels per grid unit, in grid units: the same at every zoom.
    SizeF Measure(Gdiplus::Graphics* graphics, const SizeF* minSize, const SizeF* maxSize) override;
    void Draw(Gdiplus::Graphics* graphics, float zoom, const PointF* offset) override;

    CString GetText() const { return m_text; }
    bool SetHAlign(int alignment);
    int GetHAlign() const { return m_hAlign; }
    float GetFontSize() const { return m_fontSize; }

private:
    CString m_text;
    int m_fontId;
    float m_fontSize;
    int m_hAlign = Gdiplus::StringAlignmentNear;
    int m_vAlign = Gdiplus::StringAlignmentCenter;
};
