#include "platform/GdiplusPen.h"

namespace Gdiplus {

Status Brush::GetLastStatus()
{
    const Status status = m_lastStatus;
    m_lastStatus = Ok;
    return status;
}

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

Status Pen::Record(Status status)
{
    if (status != Ok)
        m_lastStatus = status;
    return status;
}

Status Pen::GetLastStatus()
{
    const Status status = m_lastStatus;
    m_lastStatus = Ok;
    return status;
}

Status Pen::SetDashStyle(DashStyle dashStyle)
{
    if (dashStyle < DashStyleSolid || dashStyle > DashStyleDashDotDot)
        return Record(InvalidParameter);
    m_dashStyle = dashStyle;
    return Ok;
}

Status Pen::SetStartCap(LineCap cap)
{
    if (cap < LineCapFlat || cap > LineCapRound)
        return Record(InvalidParameter);
    m_startCap = cap;
    return Ok;
}

Status Pen::SetEndCap(LineCap cap)
{
    if (cap < LineCapFlat || cap > LineCapRound)
        return Record(InvalidParameter);
    m_endCap = cap;
    return Ok;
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
