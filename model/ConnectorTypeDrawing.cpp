// The connector-type icons as drawing objects: each icon element becomes
// the shape of its kind when the table is built, and a type draws its
// shapes in order.

#include "drawing/CoverageMask.h"
#include "drawing/DrawingGeometry.h"
#include "platform/ThreadLocal.h"
#include "drawing/GraphicsShapes.h"
#include "drawing/PixelMemo.h"
#include "model/ConnectorType.h"
#include "platform/Gdiplus.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

// What the drawing below reuses on each thread.
CThreadLocal<std::string> g_iconDescription;
CThreadLocal<std::string> g_elementDescription;

// The D frame: the line from (-0.8, -0.9) to (0, -0.9), the right half of
// the circle in the element's box, and the line back to (-0.8, 0.9).
Gdiplus::GraphicsPath DFrame(const ConnectorIconElement& e)
{
    Gdiplus::GraphicsPath path;
    path.AddLine(-0.8f, -0.9f, 0.0f, -0.9f);
    path.AddArc(RectF(e.x, e.y, e.w, e.h), -90.0f, 180.0f);
    path.AddLine(0.0f, 0.9f, -0.8f, 0.9f);
    path.CloseFigure();
    return path;
}

std::unique_ptr<CGraphicsObj> MakeIconShape(const ConnectorIconElement& e)
{
    const RectF rect(e.x, e.y, e.w, e.h);
    switch (e.shape) {
    case IconShape::EllipseFilled: return std::make_unique<CGOEllipseFilled>(rect, e.colour);
    case IconShape::Ellipse: return std::make_unique<CGOEllipse>(rect, e.colour, e.penWidth, Gdiplus::DashStyleSolid);
    case IconShape::RectFilled: return std::make_unique<CGORectFilled>(rect, e.colour);
    case IconShape::Line: return std::make_unique<CGOLine>(rect, e.colour, e.penWidth, Gdiplus::DashStyleSolid);
    case IconShape::Arc:
        return std::make_unique<CGOArc>(rect, e.colour, e.penWidth, e.startAngle, e.sweepAngle,
                                        Gdiplus::DashStyleSolid);
    case IconShape::DFrameFilled: {
        const Gdiplus::GraphicsPath path = DFrame(e);
        return std::make_unique<CGOPathFilled>(&path, e.colour);
    }
    case IconShape::DFrameOutline: {
        const Gdiplus::GraphicsPath path = DFrame(e);
        return std::make_unique<CGOPath>(&path, e.colour, e.penWidth, Gdiplus::DashStyleSolid);
    }
    }
    return std::make_unique<CGraphicsObj>(rect);
}

} // namespace

CConnectorType::CConnectorType(int id, LPCSTR name, DWORD colour) : m_id(id), m_name(name), m_colour(colour) {}

CConnectorType::~CConnectorType() = default;

void CConnectorType::AddIconElement(const ConnectorIconElement& element)
{
    m_icon.push_back(element);
    m_shapes.push_back(MakeIconShape(element));
}

void CConnectorType::Draw(Gdiplus::Graphics& g, float scale, float x, float y, bool shadow) const
{
    if (scale == 0)
        return;
    // Drawn from the whole pixel of its centre, and remembered by the pixels
    // it finds and leaves where the graphics keeps a memo: in a repainted
    // schematic most icons find what they found before, and in a first paint
    // icons of one type at the same fraction of a pixel over the same
    // background are drawn once.
    const CWholePixelOrigin origin(g, PointF(x * scale, y * scale));
    const PointF offset(origin.GetRest().X / scale, origin.GetRest().Y / scale);
    std::string& description = g_iconDescription.Get();
    description.assign("connector icon");
    DescribeValue(description, this);
    DescribeValue(description, scale);
    DescribeValue(description, offset);
    DescribeValue(description, shadow);
    DrawRemembered(
        g, description,
        [&] {
            // Every element's box with half its pen, moved by its shadow's
            // offset where the pass draws its shadow.
            RectF units;
            for (std::size_t i = 0; i < m_shapes.size(); ++i) {
                const ConnectorIconElement& e = m_icon[i];
                RectF r = NormalizeRectF(RectF(e.x, e.y, e.w, e.h));
                r.Inflate(e.penWidth / 2, e.penWidth / 2);
                if (shadow && e.shadow)
                    r.Offset(m_shapes[i]->GetShadowOffset(), m_shapes[i]->GetShadowOffset());
                if (i == 0)
                    units = r;
                else
                    RectF::Union(units, units, r);
            }
            return RectF((units.X + offset.X) * scale, (units.Y + offset.Y) * scale, units.Width * scale,
                         units.Height * scale);
        },
        [&] {
            for (std::size_t i = 0; i < m_shapes.size(); ++i)
                DrawElement(g, i, scale, offset, shadow && m_icon[i].shadow);
        });
}

void CConnectorType::DrawElement(Gdiplus::Graphics& g, std::size_t i, float scale, const PointF& offset,
                                 bool cast) const
{
    CGraphicsObj& shape = *m_shapes[i];
    if (!shape.IsVisible())
        return;
    // Each element is one shape in one colour, drawn from its coverage at
    // this scale and place within a pixel (the first paint of a schematic
    // draws thousands of icons, of a few kinds).
    const ConnectorIconElement& e = m_icon[i];
    const PointF at = cast ? PointF(offset.X + shape.GetShadowOffset(), offset.Y + shape.GetShadowOffset()) : offset;
    const Gdiplus::ARGB colour = (cast ? shape.GetShadowColour() : shape.GetColor()).GetValue();
    std::string& description = g_elementDescription.Get();
    description.assign("connector icon element");
    DescribeValue(description, this);
    DescribeValue(description, i);
    DescribeValue(description, scale);
    DescribeValue(description, at);
    RectF units = NormalizeRectF(RectF(e.x, e.y, e.w, e.h));
    units.Inflate(e.penWidth / 2, e.penWidth / 2);
    const RectF bounds((units.X + at.X) * scale, (units.Y + at.Y) * scale, units.Width * scale, units.Height * scale);
    const auto paint = [&](Gdiplus::Graphics& on, Gdiplus::ARGB in) {
        const Gdiplus::Color kept = shape.GetColor();
        shape.SetColor(Gdiplus::Color(in));
        shape.Draw(&on, scale, &at);
        shape.SetColor(kept);
    };
    if (DrawByCoverage(g, description, bounds, colour, paint))
        return;
    if (cast)
        shape.DrawShadow(&g, scale, &offset);
    else
        shape.Paint(&g, scale, &offset);
}

void CConnectorType::DrawInRect(Gdiplus::Graphics& g, const RectF& rect, bool shadow) const
{
    const float s = std::min(rect.Width, rect.Height) / 2.0f;
    if (s > 0)
        Draw(g, s, (rect.X + rect.Width / 2.0f) / s, (rect.Y + rect.Height / 2.0f) / s, shadow);
}
