// Custom line caps: copies of their paths and settings.

#include "platform/GdiplusLineCap.h"

namespace Gdiplus {

namespace {

// A null path stays null. Otherwise the cap owns the clone, so the caller may change or delete its
// own path afterwards.
std::unique_ptr<GraphicsPath> CopyOf(const GraphicsPath* path)
{
    return path ? std::unique_ptr<GraphicsPath>(path->Clone()) : nullptr;
}

bool IsStrokeCap(LineCap cap)
{
    // Relies on the stroke caps being consecutive values from flat to triangle; the anchor caps
    // lie above that range.
    return cap >= LineCapFlat && cap <= LineCapTriangle;
}

} // namespace

CustomLineCap::CustomLineCap(const GraphicsPath* fillPath, const GraphicsPath* strokePath, LineCap baseCap,
                             REAL baseInset)
    : m_fillPath(CopyOf(fillPath)), m_strokePath(CopyOf(strokePath)), m_baseCap(baseCap), m_baseInset(baseInset)
{}

// The unique_ptr members cannot be copied by default, so each field is copied by hand. A new field
// has to be added here too, or Clone would lose it.
CustomLineCap::CustomLineCap(const CustomLineCap& other)
    : StatusRecord(other), m_fillPath(CopyOf(other.m_fillPath.get())), m_strokePath(CopyOf(other.m_strokePath.get())),
      m_baseCap(other.m_baseCap), m_baseInset(other.m_baseInset), m_widthScale(other.m_widthScale),
      m_strokeStartCap(other.m_strokeStartCap), m_strokeEndCap(other.m_strokeEndCap), m_strokeJoin(other.m_strokeJoin)
{}

Status CustomLineCap::SetWidthScale(REAL widthScale)
{
    m_widthScale = widthScale;
    return Ok;
}

Status CustomLineCap::SetStrokeCaps(LineCap startCap, LineCap endCap)
{
    // Both caps are checked before either is stored, so a refused call changes neither.
    if (!IsStrokeCap(startCap) || !IsStrokeCap(endCap))
        return Record(InvalidParameter);
    m_strokeStartCap = startCap;
    m_strokeEndCap = endCap;
    return Ok;
}

Status CustomLineCap::SetStrokeJoin(LineJoin lineJoin)
{
    if (lineJoin < LineJoinMiter || lineJoin > LineJoinMiterClipped)
        return Record(InvalidParameter);
    m_strokeJoin = lineJoin;
    return Ok;
}

} // namespace Gdiplus
