/*
 * Paints the row marks of a device component straight onto the Graphics it was given. The
 * constructor fixes the top of row 0 in pixels and makes one font for the zoom, and the drawing
 * calls then derive their place from the row number. The object keeps only a reference to the
 * Graphics, so it must not outlive it; the drawing calls may come in any order.
 */
#include "components/hardware/DeviceLineMarks.h"

#include "drawing/DrawText.h"

namespace {

using namespace Gdiplus;

constexpr ARGB kIdleFill = 0xA0606060;
constexpr ARGB kTabFill = 0xFF808080;
constexpr ARGB kTabText = 0xFFFFFFFF;
constexpr ARGB kNumberColour = 0xFF8C8C8C;
constexpr float kFontSize = 1.1f;
constexpr int kCentre = 1;

// In grid units: the idle box, the output end's tab (from the body's
// right edge less 6.5, 0.2 below the row's top) and where the output
// pins' boxes begin (the body's right edge less 7).
constexpr float kIdleWidth = 5.0f, kIdleHeight = 1.9f;
constexpr float kTabLeft = 6.5f, kTabDrop = 0.2f, kTabHeight = 1.6f, kTabLength = 5.0f;
constexpr float kTabShortPixels = 0.5f;
constexpr float kOutputSide = 7.0f;
// The numbers' box leaves out the pin margin on the right.
constexpr float kNumberMargin = 2.0f;

} // namespace

// Row 0 begins one grid unit above its pin: with position Y 10, firstPinY 3 and zoom 8 its top is
// (3 + 10 - 1) * 8 = 96, and row 2 begins at 96 + 2 * 2 * 8 = 128.
CDeviceLineMarks::CDeviceLineMarks(Graphics& g, const PointF& position, float zoom, float bodyWidth, float firstPinY)
    : m_g(g), m_position(position), m_zoom(zoom), m_bodyWidth(bodyWidth),
      m_firstRowTop((firstPinY + position.Y - 1.0f) * zoom),
      m_font(CreateGdiplusFont("Arial", kFontSize * zoom, FontStyleRegular))
{}

CDeviceLineMarks::~CDeviceLineMarks() = default;

void CDeviceLineMarks::IdlePin(int row, bool overInput)
{
    // Still in grid units; the zoom is applied once, in the call below.
    const float x = overInput ? m_position.X : m_position.X + m_bodyWidth - kOutputSide;
    const SolidBrush fill(kIdleFill);
    m_g.FillRectangle(&fill, x * m_zoom, RowTop(row), kIdleWidth * m_zoom, kIdleHeight * m_zoom);
}

void CDeviceLineMarks::Tab(int row, const CString& text)
{
    const float z = m_zoom;
    const float left = (m_bodyWidth + m_position.X - kTabLeft) * z;
    const float top = RowTop(row) + kTabDrop * z;
    const float height = kTabHeight * z, radius = height / 2.0f;
    // The half pixel comes off after scaling, so it is the same at every zoom. With X 10, body
    // width 20 and zoom 10, left is 235 and right is 284.5.
    const float right = left + kTabLength * z - kTabShortPixels;
    GraphicsPath tab;
    tab.AddLine(PointF(left + radius, top), PointF(right, top));
    tab.AddLine(PointF(right, top), PointF(right, top + height));
    tab.AddLine(PointF(right, top + height), PointF(left + radius, top + height));
    // GDI+ angles run clockwise from the right, so the arc starts at the bottom (90), passes the
    // left side and ends at the top, where the first line began.
    tab.AddArc(RectF(left, top, height, height), 90.0f, 180.0f);
    tab.CloseFigure();
    const SolidBrush fill(kTabFill);
    m_g.FillPath(&fill, &tab);
    // Without a font the tab is still drawn, only blank.
    if (m_font)
        DrawTextInRect(&m_g, RectF(left, top, right - left, height), text, m_font.get(), Color(kTabText), kCentre,
                       kCentre, false);
}

void CDeviceLineMarks::Number(int row, int number)
{
    if (!m_font)
        return;
    CString text;
    text.Format("%d", number);
    DrawTextInRect(&m_g,
                   RectF(m_position.X * m_zoom, RowTop(row), (m_bodyWidth - kNumberMargin) * m_zoom, 2.0f * m_zoom),
                   text, m_font.get(), Color(kNumberColour), kCentre, kCentre, false);
}
