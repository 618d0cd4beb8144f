#include "platform/GdiplusPen.h"

#include "platform/GdiplusImage.h"
#include "platform/GdiplusMatrix.h"
#include "platform/GdiplusPath.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace Gdiplus {

Status SolidBrush::GetColor(Color* color) const
{
    if (!color)
        return InvalidParameter;
    *color = m_color;
    return Ok;
}

Status SolidBrush::SetColor(const Color& color)
{
    m_color = color;
    return Ok;
}

LinearGradientBrush::LinearGradientBrush(const RectF& rect, const Color& color1, const Color& color2, REAL angle)
    : Brush(BrushTypeLinearGradient), m_rect(rect), m_colors{color1, color2}
{
    const double radians = angle * std::numbers::pi / 180;
    const double dx = std::cos(radians), dy = std::sin(radians);
    // Half the rectangle's extent along the direction, about its centre.
    const double half = (std::fabs(rect.Width * dx) + std::fabs(rect.Height * dy)) / 2;
    const double cx = rect.X + rect.Width / 2.0, cy = rect.Y + rect.Height / 2.0;
    m_start = PointF(static_cast<REAL>(cx - half * dx), static_cast<REAL>(cy - half * dy));
    m_end = PointF(static_cast<REAL>(cx + half * dx), static_cast<REAL>(cy + half * dy));
    if (rect.Width <= 0 || rect.Height <= 0)
        Record(InvalidParameter);
}

Status LinearGradientBrush::GetLinearColors(Color* colors) const
{
    if (!colors)
        return InvalidParameter;
    colors[0] = m_colors[0];
    colors[1] = m_colors[1];
    return Ok;
}

Status LinearGradientBrush::GetRectangle(RectF* rect) const
{
    if (!rect)
        return InvalidParameter;
    *rect = m_rect;
    return Ok;
}

// ---- TextureBrush -------------------------------------------------------------------

PathGradientBrush::PathGradientBrush(const GraphicsPath* path) : Brush(BrushTypePathGradient)
{
    if (!path || path->GetBounds(&m_bounds) != Ok) {
        Record(InvalidParameter);
        return;
    }
    m_outline = *path;
    m_outline.Flatten();
    m_centre = PointF(m_bounds.X + m_bounds.Width / 2, m_bounds.Y + m_bounds.Height / 2);
}

Status PathGradientBrush::SetCenterColor(const Color& color)
{
    m_centreColour = color;
    return Ok;
}

Status PathGradientBrush::GetCenterColor(Color* color) const
{
    if (!color)
        return InvalidParameter;
    *color = m_centreColour;
    return Ok;
}

Status PathGradientBrush::SetSurroundColors(const Color* colors, INT* count)
{
    if (!colors || !count || *count < 1)
        return Record(InvalidParameter);
    m_surround = colors[0];
    *count = 1;
    return Ok;
}

Status PathGradientBrush::SetCenterPoint(const PointF& point)
{
    m_centre = point;
    return Ok;
}

Status PathGradientBrush::GetCenterPoint(PointF* point) const
{
    if (!point)
        return InvalidParameter;
    *point = m_centre;
    return Ok;
}

Status PathGradientBrush::SetFocusScales(REAL xScale, REAL yScale)
{
    m_focus[0] = xScale;
    m_focus[1] = yScale;
    return Ok;
}

TextureBrush::TextureBrush(Image* image, WrapMode /*wrapMode*/) : Brush(BrushTypeTextureFill)
{
    if (!image || !image->Surface()) {
        Record(InvalidParameter);
        return;
    }
    cairo_surface_t* source = image->Surface();
    m_surface =
        cairo_image_surface_create(cairo_image_surface_get_format(source), cairo_image_surface_get_width(source),
                                   cairo_image_surface_get_height(source));
    cairo_t* cr = cairo_create(m_surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
}

TextureBrush::TextureBrush(const TextureBrush& other) : Brush(other)
{
    if (other.m_surface)
        m_surface = cairo_surface_reference(other.m_surface);
    std::copy(std::begin(other.m_transform), std::end(other.m_transform), m_transform);
}

TextureBrush::~TextureBrush()
{
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

Status TextureBrush::ScaleTransform(REAL sx, REAL sy, MatrixOrder order)
{
    Matrix matrix(m_transform[0], m_transform[1], m_transform[2], m_transform[3], m_transform[4], m_transform[5]);
    matrix.Scale(sx, sy, order);
    return matrix.GetElements(m_transform);
}

Status TextureBrush::TranslateTransform(REAL dx, REAL dy, MatrixOrder order)
{
    Matrix matrix(m_transform[0], m_transform[1], m_transform[2], m_transform[3], m_transform[4], m_transform[5]);
    matrix.Translate(dx, dy, order);
    return matrix.GetElements(m_transform);
}

// ---- Pen ------------------------------------------------------------------------------

Pen::Pen(const Brush* brush, REAL width) : m_width(width)
{
    if (!brush) {
        Record(InvalidParameter);
        return;
    }
    m_brush = brush->Clone();
    if (brush->GetType() == BrushTypeSolidColor)
        static_cast<const SolidBrush*>(brush)->GetColor(&m_color);
}

Pen::Pen(const Pen& other)
    : StatusRecord(other), m_color(other.m_color), m_width(other.m_width), m_dashStyle(other.m_dashStyle),
      m_startCap(other.m_startCap), m_endCap(other.m_endCap), m_lineJoin(other.m_lineJoin),
      m_dashPattern(other.m_dashPattern), m_brush(other.m_brush ? other.m_brush->Clone() : nullptr)
{}

Pen::~Pen()
{
    delete m_brush;
}

Status Pen::SetDashPattern(const REAL* dashArray, INT count)
{
    if (!dashArray || count <= 0)
        return Record(InvalidParameter);
    for (INT i = 0; i < count; ++i)
        if (!(dashArray[i] > 0))
            return Record(InvalidParameter);
    m_dashPattern.assign(dashArray, dashArray + count);
    m_dashStyle = DashStyleCustom;
    return Ok;
}

Status Pen::SetDashStyle(DashStyle dashStyle)
{
    if (dashStyle < DashStyleSolid || dashStyle > DashStyleCustom)
        return Record(InvalidParameter);
    m_dashStyle = dashStyle;
    return Ok;
}

Status Pen::SetCap(LineCap& field, LineCap cap)
{
    if ((cap < LineCapFlat || cap > LineCapRound) && cap != LineCapArrowAnchor)
        return Record(InvalidParameter);
    field = cap;
    return Ok;
}

Status Pen::SetStartCap(LineCap cap)
{
    return SetCap(m_startCap, cap);
}

Status Pen::SetEndCap(LineCap cap)
{
    return SetCap(m_endCap, cap);
}

Status Pen::SetWidth(REAL width)
{
    if (!(width >= 0))
        return Record(InvalidParameter);
    m_width = width;
    return Ok;
}

Status Pen::SetColor(const Color& color)
{
    m_color = color;
    return Ok;
}

Status Pen::GetColor(Color* color) const
{
    if (!color)
        return InvalidParameter;
    *color = m_color;
    return Ok;
}

} // namespace Gdiplus
