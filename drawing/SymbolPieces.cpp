/*
 * Draws the title bar and the pin and group tabs of a symbol with GDI+, in grid units that are
 * scaled by the zoom when painting. The title and the tabs keep a rectangle beside a text element,
 * and SetRect places both together. Pin and group labels are built at their row but with zero
 * width: Measure tells the width they need, and SetRect has to supply it before Draw can show a
 * proper tab. Draw fills the background first and paints the text over it.
 */
#include "drawing/SymbolPieces.h"

#include "drawing/DrawText.h"
#include "drawing/DrawingGeometry.h"

using namespace Gdiplus;

namespace {

constexpr int kTitleFont = 10;
constexpr int kLabelFont = 12;
constexpr int kGroupFont = 13;
constexpr float kTextSize = 1.1f;
constexpr float kTitleHeight = 1.5f;
constexpr float kLabelHeight = 1.6f;
constexpr float kLabelTextInset = 1.25f;
// The 1.25 inset at the square end plus 0.5 at the round end. Measure adds what the input label's
// SetRect takes off again, so both must use the same value.
constexpr float kLabelRoom = 1.75f;
// In a tab of measured width this leaves 0.5 beside the text at the round end and 1 at the square
// end.
constexpr float kGroupRoom = 1.5f;
constexpr float kGroupInset = 0.5f;
constexpr float kPlainTitleRoom = 1.0f;
constexpr float kBadgeTitleRoom = 3.0f;
// The badge: its place in the title, its size, and where its text sits.
constexpr RectF kBadge(0.2f, 0.15f, 2.0f, 1.2f);
constexpr float kBadgeTextDrop = 0.125f;

// The top of pin row `row` (from 0).
float RowY(unsigned int row)
{
    // Row 0 starts at 2.2 and row 3 at 8.2. The cast comes first so that the doubling is done in
    // float and cannot wrap.
    return static_cast<float>(row) * 2 + 2 + 0.2f;
}

// The text's rectangle: the piece's moved down by a tenth of the text size.
float TextDrop(const CGOSingleLineText& text)
{
    return text.GetFontSize() * 0.1f;
}

void FillTab(Graphics* graphics, const RectF& rect, const Color& colour, bool input)
{
    if (!graphics)
        return;
    GraphicsPath path(FillModeAlternate);
    if (input)
        AddInputTabPath(&path, rect);
    else
        AddOutputTabPath(&path, rect);
    const SolidBrush brush(colour);
    graphics->FillPath(&brush, &path);
}

} // namespace

void AddInputTabPath(GraphicsPath* path, const RectF& r)
{
    // The height is the circle's diameter, so both arcs lie on one circle. For a 10 by 4 rectangle
    // at the origin it spans x 6 to 10: the arcs run from (8, 0) through (10, 2) to (8, 4), and
    // GDI+ joins them to the straight edges with lines.
    const float k = r.Height;
    path->AddLine(r.X + k, r.Y, r.X + r.Width - k, r.Y);
    path->AddArc(r.X + r.Width - k, r.Y, k, k, 270, 90);
    path->AddArc(r.X + r.Width - k, r.Y + r.Height - k, k, k, 0, 90);
    path->AddLine(r.X + r.Width - k, r.Y + r.Height, r.X, r.Y + r.Height);
    path->AddLine(r.X, r.Y + r.Height, r.X, r.Y);
    // Closing draws the missing part of the top edge, from the left corner to X + k where the path
    // began.
    path->CloseFigure();
}

void AddOutputTabPath(GraphicsPath* path, const RectF& r)
{
    const float k = r.Height;
    path->AddLine(r.X + k, r.Y, r.X + r.Width, r.Y);
    path->AddLine(r.X + r.Width, r.Y, r.X + r.Width, r.Y + r.Height);
    path->AddLine(r.X + r.Width, r.Y + r.Height, r.X + k, r.Y + r.Height);
    // GDI+ angles grow clockwise on screen, so this runs from the bottom of the circle through its
    // leftmost point to the top, and closing the figure completes the top edge.
    path->AddArc(r.X, r.Y, k, k, 90, 180);
    path->CloseFigure();
}

// ---- Body and title -----------------------------------------------------------------

CGOStdPrimitiveBackground::CGOStdPrimitiveBackground(const RectF& rect) : CGORoundRectFilled(rect, kSymbolBodyColour) {}

CGOStdPrimitiveTitle::CGOStdPrimitiveTitle(const RectF& rect, const CString& text, bool plain)
    : CGraphicsObj(RectF()), m_background(RectF(), 0xFF000000),
      m_text(RectF(), text, kTitleFont, kTextSize, kSymbolTitleTextColour), m_plain(plain)
{
    m_text.SetHAlign(StringAlignmentCenter);
    m_colour = kSymbolTitleColour;
    m_background.SetColor(kSymbolTitleColour);
    // Naming the class makes it plain that a constructor runs its own SetRect, not an override
    // from a derived class.
    CGOStdPrimitiveTitle::SetRect(rect);
}

void CGOStdPrimitiveTitle::SetRect(const RectF& rect)
{
    // The height passed in is ignored.
    const RectF bar(rect.X, rect.Y, rect.Width, kTitleHeight);
    m_rect = bar;
    m_background.SetRect(bar);
    m_text.SetRect(RectF(bar.X, bar.Y + TextDrop(m_text), bar.Width, bar.Height));
}

SizeF CGOStdPrimitiveTitle::Measure(Graphics* graphics, const SizeF* minSize, const SizeF* maxSize)
{
    const SizeF text = m_text.Measure(graphics, minSize, maxSize);
    // The height is the text's own, not the bar's 1.5. A text 6 wide asks for 7 when plain and 9
    // with the badge.
    return SizeF(text.Width + (m_plain ? kPlainTitleRoom : kBadgeTitleRoom), text.Height);
}

bool CGOStdPrimitiveTitle::SetColor(const Color& colour)
{
    const bool own = CGraphicsObj::SetColor(colour);
    // Called in a statement of its own, since inside the || a true first result would skip the
    // bar. The text keeps its colour.
    const bool bar = m_background.SetColor(colour);
    return own || bar;
}

void CGOStdPrimitiveTitle::Draw(Graphics* graphics, float zoom, const PointF* offset)
{
    const PointF at = OffsetOf(offset);
    m_background.Paint(graphics, zoom, &at);
    float shift = 0;
    if (!m_plain) {
        const RectF badge(at.X + m_rect.X + kBadge.X, at.Y + m_rect.Y + kBadge.Y, kBadge.Width, kBadge.Height);
        if (graphics) {
            const SolidBrush brush(kSymbolBadgeColour);
            graphics->FillEllipse(&brush, ScaleRect(badge, zoom, true));
        }
        // With the bar at the origin the centre is (1.2, 0.875): the middle of the badge, lowered
        // by 0.125.
        const PointF centre(badge.X + badge.Width / 2, badge.Y + badge.Height / 2 + kBadgeTextDrop);
        DrawTextAtNamedFont(graphics, ScalePoint(centre, zoom), "32", "Arial", kTextSize * zoom, FontStyleRegular,
                            kSymbolBadgeTextColour, StringAlignmentCenter, StringAlignmentCenter);
        // A title only a little wider than its text moves the text off the badge.
        const float room = m_rect.Width - Measure(graphics, nullptr, nullptr).Width;
        // The centred text starts at (3 + room) / 2 and the shift moves it to 2.5, clear of the
        // badge, which ends at 2.2. With room 0.5 that is 1.75 plus 0.75. From room 2 on, centring
        // alone is enough.
        if (room > 0 && room < 2)
            shift = (2 - room) * 0.5f;
    }
    // The shift goes into the offset and not into the stored rectangle, so repeated drawing does
    // not add it up.
    const PointF textAt(at.X + shift, at.Y);
    m_text.Paint(graphics, zoom, &textAt);
}

// ---- Pin labels ------------------------------------------------------------------------

CGOStdPrimitiveLabel::CGOStdPrimitiveLabel(unsigned int row, const CString& text, float extraWidth)
    : CGraphicsObj(RectF()), m_text(RectF(), text, kLabelFont, kTextSize, 0xFF000000), m_row(row),
      m_extraWidth(extraWidth)
{
    // The alignment and the rectangles are left to the derived constructors, because they differ
    // between inputs and outputs.
    m_colour = kPinTabColour;
    m_text.SetColor(kPinTextColour);
}

float CGOStdPrimitiveLabel::RowTop() const
{
    return RowY(m_row);
}

SizeF CGOStdPrimitiveLabel::Measure(Graphics* graphics, const SizeF* minSize, const SizeF* maxSize)
{
    const SizeF text = m_text.Measure(graphics, minSize, maxSize);
    return SizeF(text.Width + kLabelRoom, text.Height);
}

void CGOStdPrimitiveLabel::Draw(Graphics* graphics, float zoom, const PointF* offset)
{
    DrawPinTab(graphics, zoom, offset);
    m_text.Paint(graphics, zoom, offset);
}

CGOStdPrimitiveInputLabel::CGOStdPrimitiveInputLabel(unsigned int row, const CString& text, float extraWidth)
    : CGOStdPrimitiveLabel(row, text, extraWidth)
{
    m_text.SetHAlign(StringAlignmentNear);
    CGOStdPrimitiveInputLabel::SetRect(RectF(0, RowTop(), 0, kLabelHeight));
}

void CGOStdPrimitiveInputLabel::SetRect(const RectF& rect)
{
    m_rect = rect;
    // A text 4 wide measures 5.75; in a tab of that width its rectangle runs from 1.25 to 5.25.
    m_text.SetRect(RectF(rect.X + kLabelTextInset, rect.Y + TextDrop(m_text), rect.Width - kLabelRoom, rect.Height));
}

void CGOStdPrimitiveInputLabel::DrawPinTab(Graphics* graphics, float zoom, const PointF* offset)
{
    FillTab(graphics, PixelRect(zoom, offset), m_colour, true);
}

CGOStdPrimitiveOutputLabel::CGOStdPrimitiveOutputLabel(unsigned int row, const CString& text, float extraWidth)
    : CGOStdPrimitiveLabel(row, text, extraWidth)
{
    m_text.SetHAlign(StringAlignmentFar);
    CGOStdPrimitiveOutputLabel::SetRect(RectF(0, RowTop(), 0, kLabelHeight));
}

void CGOStdPrimitiveOutputLabel::SetRect(const RectF& rect)
{
    m_rect = rect;
    // The whole rectangle moves left, so its left edge lies outside the tab; right alignment keeps
    // the text inside. A text 4 wide in a tab of 5.75 covers 0.5 to 4.5.
    m_text.SetRect(RectF(rect.X - kLabelTextInset, rect.Y + TextDrop(m_text), rect.Width, rect.Height));
}

void CGOStdPrimitiveOutputLabel::DrawPinTab(Graphics* graphics, float zoom, const PointF* offset)
{
    FillTab(graphics, PixelRect(zoom, offset), m_colour, false);
}

// ---- Group labels ----------------------------------------------------------------------

CGOStdPrimitiveGroupLabel::CGOStdPrimitiveGroupLabel(unsigned int first, unsigned int count, const CString& text)
    : CGraphicsObj(RectF()), m_text(RectF(), text, kGroupFont, kTextSize, 0xFF000000), m_first(first), m_count(count)
{
    m_colour = kGroupTabColour;
    m_text.SetColor(kGroupTextColour);
}

SizeF CGOStdPrimitiveGroupLabel::Measure(Graphics* graphics, const SizeF* minSize, const SizeF* maxSize)
{
    const SizeF text = m_text.Measure(graphics, minSize, maxSize);
    return SizeF(text.Width + kGroupRoom, text.Height);
}

void CGOStdPrimitiveGroupLabel::Draw(Graphics* graphics, float zoom, const PointF* offset)
{
    DrawPinTab(graphics, zoom, offset);
    m_text.Paint(graphics, zoom, offset);
}

namespace {

RectF GroupRect(unsigned int first, unsigned int count)
{
    // Rows are 2 apart and tabs 1.6 high, so three rows from row 0 give 5.6 and end at 7.8, level
    // with the tab of row 2. The count must be at least 1, as 0 gives a negative height.
    return RectF(0, RowY(first), 0, static_cast<float>(count) * 2 - 0.4f);
}

} // namespace

CGOStdPrimitiveInputGroupLabel::CGOStdPrimitiveInputGroupLabel(unsigned int first, unsigned int count,
                                                               const CString& text)
    : CGOStdPrimitiveGroupLabel(first, count, text)
{
    m_text.SetHAlign(StringAlignmentFar);
    CGOStdPrimitiveInputGroupLabel::SetRect(GroupRect(first, count));
}

void CGOStdPrimitiveInputGroupLabel::SetRect(const RectF& rect)
{
    m_rect = rect;
    // The text ends 0.5 before the round right end.
    m_text.SetRect(RectF(rect.X, rect.Y + TextDrop(m_text), rect.Width - kGroupInset, rect.Height));
}

void CGOStdPrimitiveInputGroupLabel::DrawPinTab(Graphics* graphics, float zoom, const PointF* offset)
{
    FillTab(graphics, PixelRect(zoom, offset), m_colour, true);
}

CGOStdPrimitiveOutputGroupLabel::CGOStdPrimitiveOutputGroupLabel(unsigned int first, unsigned int count,
                                                                 const CString& text)
    : CGOStdPrimitiveGroupLabel(first, count, text)
{
    m_text.SetHAlign(StringAlignmentNear);
    CGOStdPrimitiveOutputGroupLabel::SetRect(GroupRect(first, count));
}

void CGOStdPrimitiveOutputGroupLabel::SetRect(const RectF& rect)
{
    m_rect = rect;
    m_text.SetRect(RectF(rect.X + kGroupInset, rect.Y + TextDrop(m_text), rect.Width - kGroupInset, rect.Height));
}

void CGOStdPrimitiveOutputGroupLabel::DrawPinTab(Graphics* graphics, float zoom, const PointF* offset)
{
    FillTab(graphics, PixelRect(zoom, offset), m_colour, false);
}
