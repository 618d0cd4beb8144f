#include "platform/GdiplusPen.h"

#include <cmath>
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

Status Pen::SetDashStyle(DashStyle dashStyle)
{
    if (dashStyle < DashStyleSolid || dashStyle > DashStyleDashDotDot)
        return Record(InvalidParameter);
    m_dashStyle = dashStyle;
    return Ok;
}

Status Pen::SetCap(LineCap& field, LineCap cap)
{
    if (cap < LineCapFlat || cap > LineCapRound)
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
