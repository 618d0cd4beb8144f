/*
 * Draws arcs, ellipses, lines, paths, filled boxes and single-line text through GDI+. The
 * constructors pass a rectangle to CGraphicsObj and keep the rest of the shape's data in grid
 * units; Draw turns both into pixels from the zoom and offset of that call. Box-like shapes and
 * text are placed with PixelRect, a line scales its own two end points, and outlined and filled
 * paths share PlacedPath. Drawing leaves the members as they were, so one shape can be drawn at
 * several zooms in any order.
 */
#include "drawing/GraphicsShapes.h"

#include "drawing/DrawPaths.h"
#include "drawing/DrawText.h"
#include "drawing/DrawingGeometry.h"
#include "drawing/UiFont.h"

using namespace Gdiplus;

namespace {

// The width grows with the zoom, so outlines keep their proportion to the shape: 0.5 grid units at
// zoom 8 give a pen 4 pixels wide. The dash style is cast unchecked and has to be a GDI+ DashStyle
// value.
Pen MakePen(const Color& colour, float penWidth, int dashStyle, float zoom)
{
    Pen pen(colour, penWidth * zoom);
    pen.SetDashStyle(static_cast<DashStyle>(dashStyle));
    return pen;
}

// The text measuring size: eight pixels per grid unit.
constexpr float kMeasureZoom = 8.0f;

} // namespace

CGOArc::CGOArc(const RectF& rect, const Color& colour, float penWidth, float startAngle, float sweepAngle,
               int dashStyle)
    : CGraphicsObj(rect), m_penWidth(penWidth), m_startAngle(startAngle), m_sweepAngle(sweepAngle),
      m_dashStyle(dashStyle)
{
    // m_colour belongs to the base class, whose constructor takes only the rectangle here, so it
    // is assigned in the body and not in the initialiser list.
    m_colour = colour;
}

void CGOArc::Draw(Graphics* graphics, float zoom, const PointF* offset)
{
    if (!graphics)
        return;
    const Pen pen = MakePen(m_colour, m_penWidth, m_dashStyle, zoom);
    // Only the rectangle and the pen depend on the zoom; the angles are passed on as they are.
    graphics->DrawArc(&pen, PixelRect(zoom, offset), m_startAngle, m_sweepAngle);
}

CGOEllipse::CGOEllipse(const RectF& rect, const Color& colour, float penWidth, int dashStyle)
    : CGraphicsObj(rect), m_penWidth(penWidth), m_dashStyle(dashStyle)
{
    m_colour = colour;
}

void CGOEllipse::Draw(Graphics* graphics, float zoom, const PointF* offset)
{
    if (!graphics)
        return;
    const Pen pen = MakePen(m_colour, m_penWidth, m_dashStyle, zoom);
    graphics->DrawEllipse(&pen, PixelRect(zoom, offset));
}

CGOEllipseFilled::CGOEllipseFilled(const RectF& rect, const Color& colour) : CGraphicsObj(rect)
{
    m_colour = colour;
}

void CGOEllipseFilled::Draw(Graphics* graphics, float zoom, const PointF* offset)
{
    if (!graphics)
        return;
    const SolidBrush brush(m_colour);
    graphics->FillEllipse(&brush, PixelRect(zoom, offset));
}

CGOLine::CGOLine(const RectF& rect, const Color& colour, float penWidth, int dashStyle)
    : CGraphicsObj(rect), m_penWidth(penWidth), m_dashStyle(dashStyle)
{
    m_colour = colour;
}

void CGOLine::Draw(Graphics* graphics, float zoom, const PointF* offset)
{
    if (!graphics)
        return;
    const PointF at = OffsetOf(offset);
    Pen pen = MakePen(m_colour, m_penWidth, m_dashStyle, zoom);
    // Each round cap reaches half the pen width past its end point, so the line drawn is longer
    // than the rectangle's diagonal by one pen width.
    pen.SetStartCap(LineCapRound);
    pen.SetEndCap(LineCapRound);
    const PointF start = ScalePoint(PointF(m_rect.X + at.X, m_rect.Y + at.Y), zoom);
    // The signed width and height are added as they are, which lets a line run left or up: the
    // rectangle (10, 4, -6, 3) gives a line from (10, 4) to (4, 7) before offset and zoom.
    const PointF end = ScalePoint(PointF(m_rect.X + at.X + m_rect.Width, m_rect.Y + at.Y + m_rect.Height), zoom);
    graphics->DrawLine(&pen, start, end);
}

CGOPath::CGOPath(const GraphicsPath* path, const Color& colour, float penWidth, int dashStyle)
    : CGraphicsObj(RectF()), m_penWidth(penWidth), m_dashStyle(dashStyle)
{
    m_colour = colour;
    if (path) {
        // The shape owns this clone, so the caller keeps its own path and may change or free it
        // afterwards. With a null path m_path stays null, the rectangle stays empty and Draw does
        // nothing.
        m_path.reset(path->Clone());
        m_path->GetBounds(&m_rect);
    }
}

std::unique_ptr<GraphicsPath> CGOPath::PlacedPath(float zoom, const PointF* offset) const
{
    if (!m_path)
        return nullptr;
    RectF b;
    m_path->GetBounds(&b);
    const PointF at = OffsetOf(offset);
    // The rectangle is the bounds, so both factors are 1 but where a flat
    // path would divide by zero.
    const float sx = b.Width != 0 ? m_rect.Width / b.Width : 1.0f;
    const float sy = b.Height != 0 ? m_rect.Height / b.Height : 1.0f;
    Matrix matrix;
    matrix.Translate((m_rect.X - b.X + at.X) * zoom, (m_rect.Y - b.Y + at.Y) * zoom);
    // Prepending makes the scale act on the points before the translation, which is in pixels
    // already. With x = 3, offset 2 and zoom 4 the result is 3 * 4 + 2 * 4 = 20; appended, the
    // scale would multiply the translation as well and give 44.
    matrix.Scale(sx * zoom, sy * zoom, MatrixOrderPrepend);
    // A clone is transformed because m_path must stay in grid units; otherwise each draw would add
    // its zoom and offset to those before.
    std::unique_ptr<GraphicsPath> placed(m_path->Clone());
    placed->Transform(&matrix);
    return placed;
}

void CGOPath::Draw(Graphics* graphics, float zoom, const PointF* offset)
{
    const std::unique_ptr<GraphicsPath> placed = PlacedPath(zoom, offset);
    if (!graphics || !placed)
        return;
    const Pen pen = MakePen(m_colour, m_penWidth, m_dashStyle, zoom);
    graphics->DrawPath(&pen, placed.get());
}

// The base class needs a pen width and dash style, but Draw is overridden to fill with a brush, so
// neither value affects the result.
CGOPathFilled::CGOPathFilled(const GraphicsPath* path, const Color& colour)
    : CGOPath(path, colour, 0.0f, DashStyleSolid)
{}

void CGOPathFilled::Draw(Graphics* graphics, float zoom, const PointF* offset)
{
    const std::unique_ptr<GraphicsPath> placed = PlacedPath(zoom, offset);
    if (!graphics || !placed)
        return;
    const SolidBrush brush(m_colour);
    graphics->FillPath(&brush, placed.get());
}

CGORectFilled::CGORectFilled(const RectF& rect, const Color& colour) : CGraphicsObj(rect)
{
    m_colour = colour;
}

void CGORectFilled::Draw(Graphics* graphics, float zoom, const PointF* offset)
{
    if (!graphics)
        return;
    const SolidBrush brush(m_colour);
    graphics->FillRectangle(&brush, PixelRect(zoom, offset));
}

CGORoundRectFilled::CGORoundRectFilled(const RectF& rect, const Color& colour) : CGraphicsObj(rect)
{
    m_colour = colour;
}

void CGORoundRectFilled::Draw(Graphics* graphics, float zoom, const PointF* offset)
{
    const SolidBrush brush(m_colour);
    // The last argument is the corner diameter in pixels. One grid unit is zoom pixels, so at zoom
    // 8 the corners have a diameter of 8 and a radius of 4.
    FillRoundRect(graphics, &brush, PixelRect(zoom, offset), zoom);
}

CGOSingleLineText::CGOSingleLineText(const RectF& rect, const CString& text, int fontId, float fontSize,
                                     const Color& colour)
    : CGraphicsObj(rect), m_text(text), m_fontId(fontId), m_fontSize(fontSize)
{
    m_colour = colour;
}

// Returns true only when the alignment changes, so a caller can skip further work when it does
// not.
bool CGOSingleLineText::SetHAlign(int alignment)
{
    if (m_hAlign == alignment)
        return false;
    m_hAlign = alignment;
    return true;
}

SizeF CGOSingleLineText::Measure(Graphics* graphics, const SizeF* /*minSize*/, const SizeF* /*maxSize*/)
{
    const std::unique_ptr<Font> font(CreateUiFont(m_fontId, m_fontSize * kMeasureZoom));
    const RectF box = MeasureText(graphics, m_text, font.get(), 1000);
    // Dividing by the measuring zoom brings pixels back to grid units: a font size of 1.5 is
    // measured at 12 pixels, and a box 60 pixels wide comes back as 7.5.
    return SizeF(box.Width / kMeasureZoom, box.Height / kMeasureZoom);
}

void CGOSingleLineText::Draw(Graphics* graphics, float zoom, const PointF* offset)
{
    const std::unique_ptr<Font> font(CreateUiFont(m_fontId, m_fontSize * zoom));
    DrawTextInRect(graphics, PixelRect(zoom, offset), m_text, font.get(), m_colour, m_hAlign, m_vAlign, false);
}
