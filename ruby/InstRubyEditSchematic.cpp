// The Ruby component in the schematic: its body (code view, status pane
// with the error, result and watch texts, the ON/OFF tab, the snippets
// button and the two connector boxes), the hit test and the gestures on
// those items. All lengths are grid units unless named pixels; z is the
// zoom in pixels per grid unit.
//
// Threads: the GUI thread. The texts that the Ruby thread writes are read
// as copies taken under the text mutex.

#include "drawing/DrawPaths.h"
#include "drawing/DrawingGeometry.h"
#include "drawing/DrawingSwitches.h"
#include "drawing/HatchFrame.h"
#include "engine/SchematicView.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "model/Link.h"
#include "model/ViewMouseEvent.h"
#include "platform/GdiplusGraphics.h"
#include "platform/GdiplusMatrix.h"
#include "platform/GdiplusPath.h"
#include "platform/GdiplusRegion.h"
#include "platform/Utf16.h"
#include "platform/Window.h"
#include "ruby/InstRubyEdit.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using Gdiplus::Color;

// Opaque colours, alpha first: the body is dark red while the interpreter is on and mid grey while
// it is off.
const Color kWhite(255, 255, 255, 255);
const Color kBodyOn(255, 0x60, 0, 0);
const Color kBodyOff(255, 0x60, 0x60, 0x60);

// Item kinds of the hit test (the schematic window's cursors).
constexpr int kItemStandardArrow = 2;
constexpr int kItemHand = 3;
constexpr int kItemText = 1;
constexpr int kItemSmallArrow = 7;
constexpr int kItemResizeUpDown = 9;

// The left and top edges belong to the rectangle, the right and bottom edges do not, so two
// rectangles that share an edge never both claim a point. A rectangle of zero or negative size
// contains nothing.
bool Contains(const RectF& r, const PointF& p)
{
    return p.X >= r.X && p.X < r.X + r.Width && p.Y >= r.Y && p.Y < r.Y + r.Height;
}

// A layout rectangle moved by position, scaled by factor (position
// included) and moved back by offset.
RectF Place(const RectF& rect, const PointF& position, float factor, const PointF& offset)
{
    RectF placed = ScaleRect(RectF(rect.X + position.X, rect.Y + position.Y, rect.Width, rect.Height), factor, true);
    // The offset comes off after scaling, so it is in scaled units, while the position is in grid
    // units.
    placed.X -= offset.X;
    placed.Y -= offset.Y;
    return placed;
}

// The larger connector count as the height the pins keep beside the code
// view: 2 per row, at least 2.
float PinRows(int inputs, int outputs)
{
    // Three inputs and one output give 6; none or one on each side gives the minimum of 2.
    const float rows = 2.0f * static_cast<float>(std::max(inputs, outputs));
    return rows <= 2.0f ? 2.0f : rows;
}

} // namespace

// ---- Geometry -------------------------------------------------------------------------

float CInstRubyEdit::GetStatusPaneHeight() const
{
    // The stored height is only limited here, not changed: with a code height of 12 and three
    // inputs the limit is 6, so a stored 8 answers 6 and comes back once there is room. 0 means
    // that there is no pane, and callers test for it before they use the pane's rectangles.
    const float limit = m_codeHeight - PinRows(static_cast<int>(m_inputs.size()), static_cast<int>(m_outputs.size()));
    const float height = std::min(m_statusPaneHeight, limit);
    return height < 0.0f ? 0.0f : height;
}

RectF CInstRubyEdit::GetRect(float zoom)
{
    // The margin reaches 1 unit beyond the body at the left and right and 0.6 above and below it,
    // which leaves room for the shadow's shift of 0.4.
    return ScaleRect(
        RectF(static_cast<float>(m_x) - 1.0f, static_cast<float>(m_y) - 1.0f, m_codeWidth + 4.0f, m_codeHeight + 2.0f),
        zoom, true);
}

RectF CInstRubyEdit::GetLabelRect(const PointF& position)
{
    return RectF(position.X, position.Y - 1.5f, std::trunc(m_codeWidth + 4.0f), 2.0f);
}

RectF CInstRubyEdit::GetCodeViewRect(const PointF& position, float factor, const PointF& offset)
{
    // The code view takes what the limited pane height leaves, so the view and the pane together
    // fill m_codeHeight. The 1 unit at the left is the body's side border.
    return Place(RectF(1.0f, 0.0f, m_codeWidth, m_codeHeight - GetStatusPaneHeight()), position, factor, offset);
}

RectF CInstRubyEdit::GetDividerRect(const PointF& position, float factor, const PointF& offset)
{
    // The divider is the top half unit of the pane. The rectangle keeps its height when there is
    // no pane, so test GetStatusPaneHeight first.
    return Place(RectF(1.0f, m_codeHeight - GetStatusPaneHeight(), m_codeWidth, 0.5f), position, factor, offset);
}

RectF CInstRubyEdit::GetStatusTextRect(const PointF& position, float factor, const PointF& offset)
{
    // The text starts below the divider. For a pane lower than 0.5 the height turns negative, and
    // Contains then finds no point in it.
    const float s = GetStatusPaneHeight();
    return Place(RectF(1.0f, m_codeHeight - s + 0.5f, m_codeWidth, s - 0.5f), position, factor, offset);
}

RectF CInstRubyEdit::GetSnippetsButtonRect(const PointF& position, float factor, const PointF& offset)
{
    // A component this low has no button; the empty rectangle can't be hit. DrawAt skips the
    // drawing on the same condition.
    if (m_codeHeight <= 2.0f)
        return RectF(-1.0f, -1.0f, 0.0f, 0.0f);
    return Place(RectF(m_codeWidth - 2.1f, -0.375f, 1.6f, 1.6f), position, factor, offset);
}

RectF CInstRubyEdit::GetInputBoxRect(const PointF& position, float factor, const PointF& offset)
{
    // The box sits just under the last pin row: pins lie at 2 * i + 1, so three inputs have their
    // last pin at 5 and the box at 6.25. Each added connector moves it down by 2, the step that
    // DragConnectorBox counts in.
    const float row = 2.0f * static_cast<float>(m_inputs.size());
    return Place(RectF(-0.5f, row + 0.25f, 1.125f, 1.0f), position, factor, offset);
}

RectF CInstRubyEdit::GetOutputBoxRect(const PointF& position, float factor, const PointF& offset)
{
    const float row = 2.0f * static_cast<float>(m_outputs.size());
    return Place(RectF(m_codeWidth + 1.5f, row + 0.25f, 1.125f, 1.0f), position, factor, offset);
}

RectF CInstRubyEdit::GetTabHitRect(const PointF& position, float factor, const PointF& offset)
{
    // This area overlaps the code view, or the status pane when there is one, so the hit tests
    // must try it before those.
    return Place(RectF(m_codeWidth - 2.0f, m_codeHeight - 2.0f, 3.0f, 2.0f), position, factor, offset);
}

float CInstRubyEdit::GetZoom()
{
    return 2.0f * (m_parent ? m_parent->GetZoom() : 1.0f);
}

// ---- Drawing --------------------------------------------------------------------------

void CInstRubyEdit::DrawAt(Gdiplus::Graphics& g, const PointF& position, float zoom, int /*value*/)
{
    // Pixel sizes below are multiples of the zoom and the content height is divided by it, so a
    // zoom of zero or less draws nothing.
    if (zoom <= 0.0f)
        return;
    const float z = zoom;
    // The display editor takes over the editor state only while the flag is false, which saves a
    // reparse on each paint. Code that changes m_editorState must clear the flag for this function
    // to show the change.
    if (!m_displayRefreshed) {
        m_display.SetState(m_editorState);
        m_display.Reparse();
        m_displayRefreshed = true;
    }
    const Color body = IsOff() ? kBodyOff : kBodyOn;
    const RectF bodyRect(position.X * z, (position.Y - 0.4f) * z, (m_codeWidth + 2.0f) * z, (m_codeHeight + 0.8f) * z);
    // The shadows come before the body, which then covers all but their edge. The connectors are
    // drawn twice for this: here as shadows and near the end as themselves.
    if (GetDrawShadowsFlag()) {
        Gdiplus::SolidBrush shadow(Color(128, 128, 128, 128));
        g.FillRectangle(&shadow, RectF(bodyRect.X + 0.4f * z, bodyRect.Y + 0.4f * z, bodyRect.Width, bodyRect.Height));
        DrawConnectorsAt(g, position, z, true);
    }
    Gdiplus::SolidBrush bodyBrush(body);
    g.FillRectangle(&bodyBrush, bodyRect);
    Gdiplus::SolidBrush white(kWhite);
    // The white area spans the code view and the status pane, so the pane's texts need no
    // background of their own.
    g.FillRectangle(&white, RectF((position.X + 1.0f) * z, position.Y * z, m_codeWidth * z, m_codeHeight * z));

    // The display editor draws through the world transform, as the body does.
    const RectF view = GetCodeViewRect(position, z, PointF());
    // The display editor takes whole pixels. The rectangle is rounded and then drawn in by 1 pixel
    // on each side: a left of 10.4 and a width of 50.3 give 11 to 59.
    const auto left = static_cast<LONG>(std::lround(view.X));
    const auto top = static_cast<LONG>(std::lround(view.Y));
    const auto width = static_cast<LONG>(std::lround(view.Width));
    const auto height = static_cast<LONG>(std::lround(view.Height));
    m_display.DrawWindowless(&g, RECT{left + 1, top + 1, left + width - 1, top + height - 1}, z);

    const float s = GetStatusPaneHeight();
    if (GetEngine() && m_showTab && m_codeHeight > 2.0f)
        DrawScrollMarks(&g, view, z, m_display.GetTopLine() > 0, m_display.HasLinesBelow());

    // The content height is found anew on each paint and stays 0 if there is no pane or just the
    // centred notice. The hit test and the gestures use the value of the last paint to decide
    // whether the pane can scroll.
    m_contentHeight = 0.0f;
    if (s > 0.0f)
        DrawStatusPane(g, position, z, s);
    // The error hatch goes over the code and the pane but under the tab, the button, the boxes and
    // the connectors, which therefore stay readable.
    if (HasError())
        DrawHatchedRoundRect(&g, kErrorHatch, bodyRect, z, 0.0f);
    if (m_showTab)
        DrawTab(g, position, z, body);
    if (!IsEditing() && m_codeHeight > 2.0f)
        DrawSnippetsButton(g, GetSnippetsButtonRect(position, z, PointF()), z, body);
    if (s > 0.0f) {
        DrawConnectorBox(g, GetInputBoxRect(position, z, PointF()), z, body, m_draggingInputs);
        DrawConnectorBox(g, GetOutputBoxRect(position, z, PointF()), z, body, m_draggingOutputs);
    }
    DrawConnectorsAt(g, position, z, false);
    DrawLabel(g, position, z);
}

void CInstRubyEdit::DrawStatusPane(Gdiplus::Graphics& g, const PointF& position, float z, float s)
{
    const RectF pane = GetStatusTextRect(position, z, PointF());
    const float paneTop = (position.Y + m_codeHeight - s) * z;
    const Color body = IsOff() ? kBodyOff : kBodyOn;

    // The divider, 2 pixels wider on each side, with seven grip squares.
    const RectF divider(pane.X - 2.0f, paneTop, m_codeWidth * z + 4.0f, 0.5f * z);
    Gdiplus::SolidBrush bodyBrush(body);
    Gdiplus::SolidBrush white(kWhite);
    g.FillRectangle(&bodyBrush, divider);
    // An eighth of a grid unit is the size of one grip square; the squares stand two eighths
    // apart, which leaves gaps as wide as the squares.
    const float d = z / 8.0f;
    const float middle = divider.X + divider.Width / 2.0f;
    for (int k = 1; k <= 7; ++k)
        g.FillRectangle(
            &white, RectF(middle + (2.0f * static_cast<float>(k) - 5.5f) * d, paneTop + 0.25f * z - d / 2.0f, d, d));

    // The texts are copied once, before any layout, so measuring and drawing work on the same
    // strings even if the Ruby thread writes new ones meanwhile.
    const CString error = GetErrorText();
    const CString result = GetResultText();
    const bool hasResult = HasResult();
    const std::map<CString, CString> watches = GetWatches();
    // An error goes before the OFF notice, and the OFF notice before a result. With watches but
    // neither an error nor a result, the message is not drawn at all.
    CString message;
    if (!error.IsEmpty())
        message = error;
    else if (IsOff())
        message = "Ruby Interpreter OFF";
    else if (hasResult)
        message = result;
    else
        message = "No Errors Found";

    const Gdiplus::SmoothingMode oldMode = g.GetSmoothingMode();
    g.SetSmoothingMode(Gdiplus::SmoothingModeNone);
    Gdiplus::Region oldClip;
    g.GetClip(&oldClip);
    // Scrolled text must not run over the divider or the code view. Intersecting keeps the clip
    // that the caller had set; it is restored at the end together with the smoothing mode.
    g.SetClip(pane, Gdiplus::CombineModeIntersect);

    // Real content starts at the top left, where it can wrap and scroll; a lone notice stands in
    // the middle of the pane.
    const bool nearLayout = !error.IsEmpty() || hasResult || !watches.empty();
    Gdiplus::StringFormat format;
    format.SetAlignment(nearLayout ? Gdiplus::StringAlignmentNear : Gdiplus::StringAlignmentCenter);
    format.SetLineAlignment(nearLayout ? Gdiplus::StringAlignmentNear : Gdiplus::StringAlignmentCenter);
    const Gdiplus::Font regular(u"Arial", 1.3f * z, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    const Gdiplus::Font bold(u"Arial", 1.3f * z, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);

    // Scrolling moves the whole text rectangle up. The width leaves room at the right for the
    // scroll thumb, and the height of 200 units is far more than the pane, so that text below its
    // edge is measured too.
    RectF text(pane.X + 0.625f * z, pane.Y + 1.25f * z - m_scrollPosition * z, pane.Width - 4.125f * z, 200.0f * z);
    // The base lies half a unit above the first text and scrolls with it, so the scroll position
    // cancels out of the content height. A text 6 units high gives 0.5 + 6 + 2 = 8.5, wherever the
    // pane is scrolled to.
    const float base = pane.Y + 0.75f * z - m_scrollPosition * z;
    // Draws a text in the rectangle and answers its measured box.
    auto draw = [&](const CString& what, const Gdiplus::Font& font, const Color& colour, const RectF& where) {
        // GDI+ takes UTF-16, while the texts are in code page 1252.
        const std::u16string wide = Cp1252ToUtf16(what);
        Gdiplus::SolidBrush brush(colour);
        g.DrawString(wide.c_str(), static_cast<Gdiplus::INT>(wide.size()), &font, where, &format, &brush);
        RectF box;
        g.MeasureString(wide.c_str(), static_cast<Gdiplus::INT>(wide.size()), &font, where, &format, &box);
        return box;
    };

    RectF measured;
    if (!error.IsEmpty() || hasResult) {
        measured =
            draw(message, regular, !error.IsEmpty() ? Color(255, 0x60, 0, 0) : Color(255, 0x40, 0x40, 0x40), text);
        m_contentHeight = (measured.Y + measured.Height - base) / z + 2.0f;
    } else if (watches.empty()) {
        draw(message, regular, Color(255, 0xb4, 0xb4, 0xb4), pane);
    }
    if (!watches.empty()) {
        if (!error.IsEmpty() || hasResult) {
            // The watches start below the message, with a thin rule between them; the rectangle
            // moves down past both.
            text.Y += z + measured.Height;
            Gdiplus::Pen rule(Color(255, 0xe0, 0xe0, 0xe0), z / 8.0f);
            g.DrawLine(&rule, text.X - 0.5f * z, text.Y - 0.25f * z, pane.X + pane.Width, text.Y - 0.25f * z);
            text.Y += z;
        }
        const Color dark(255, 0x40, 0x40, 0x40);
        // The map's key order keeps each watch in its place from one paint to the next.
        for (const auto& [name, value] : watches) {
            const RectF nameBox = draw(name, bold, dark, text);
            // A name wider than 10 units would leave too little room beside it, so its value goes
            // on a line below.
            if (nameBox.Width > 10.0f * z) {
                text.Y += nameBox.Height;
                const RectF valueBox = draw("= " + value, regular, dark, text);
                text.Y += valueBox.Height + 0.5f * z;
                continue;
            }
            // On a shared line the rectangle shrinks from the left by the name and the equals
            // sign, so a long value wraps under itself and not under the name. The left edge and
            // width are put back for the next watch; only Y moves on, by the taller of the two
            // boxes.
            const RectF saved = text;
            text.X += nameBox.Width;
            text.Width -= nameBox.Width;
            const RectF equals = draw("= ", regular, dark, text);
            text.X += equals.Width;
            text.Width -= equals.Width;
            const RectF valueBox = draw(value, regular, dark, text);
            text.Y += std::max(valueBox.Height, nameBox.Height) + 0.5f * z;
            text.X = saved.X;
            text.Width = saved.Width;
        }
        // This replaces the height set for the message alone, as text.Y has already moved past the
        // message.
        m_contentHeight = (text.Y - base) / z + 2.0f;
    }

    // The thumb takes the share of the track that the pane shows of the content. With z 10, a pane
    // of 10 and a content of 20, the track is 75 pixels and the thumb 37.5; a scroll position of
    // 5, halfway, puts it 18.75 down. OnItemClick repeats this in grid units, so change both
    // together.
    if (m_contentHeight > s) {
        const float track = pane.Height - 2.0f * z;
        const float thumb = track * s / m_contentHeight;
        const float offset = (track - thumb) * m_scrollPosition / (m_contentHeight - s);
        Gdiplus::SolidBrush shade(Color(0x80, 0, 0, 0));
        FillRoundRect(&g, &shade, RectF(pane.X + pane.Width - 1.25f * z, pane.Y + offset, z, thumb),
                      std::min(z, thumb / 2.0f));
    }
    // When the content has shrunk to less than the scroll position, the next paint starts at the
    // top again.
    if (m_scrollPosition > m_contentHeight)
        m_scrollPosition = 0.0f;
    g.SetClip(&oldClip);
    g.SetSmoothingMode(oldMode);
}

void CInstRubyEdit::DrawTab(Gdiplus::Graphics& g, const PointF& position, float z, const Color& body)
{
    const float x = position.X;
    const float right = (x + 1.0f + m_codeWidth) * z;
    const float bottom = (position.Y + m_codeHeight) * z;
    Gdiplus::Region oldClip;
    g.GetClip(&oldClip);
    // The clip cuts the outline and the path where they run past the code area's right edge.
    g.SetClip(RectF((x + 1.0f) * z, bottom - 2.0f * z, m_codeWidth * z + 1.0f, 3.0f * z));
    const float arcLeft = (x + m_codeWidth) * z - 2.125f * z;
    Gdiplus::GraphicsPath path;
    // The path runs up the right side, then anticlockwise through a quarter circle from its top to
    // its left end, then down the left side. GDI+ joins the pieces with straight lines, which
    // gives the top edge. Only the upper left corner is round.
    path.AddLine(right + z / 8.0f, bottom + z / 8.0f, right + z / 8.0f, bottom - 2.0f * z);
    path.AddArc(RectF(arcLeft, bottom - 2.0f * z, 3.0f * z, 3.0f * z), -90.0f, -90.0f);
    path.AddLine(arcLeft, bottom - 0.5f * z, arcLeft, bottom + z / 8.0f);
    path.CloseFigure();
    Gdiplus::SolidBrush fill(body);
    g.FillPath(&fill, &path);
    Gdiplus::Pen outline(body, 0.2f * z);
    g.DrawPath(&outline, &path);

    const Gdiplus::Font font(u"Arial", 1.1f * z, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    Gdiplus::SolidBrush white(kWhite);
    const std::u16string label = IsOff() ? u"OFF" : u"ON";
    g.DrawString(label.c_str(), static_cast<Gdiplus::INT>(label.size()), &font,
                 RectF(arcLeft - 0.25f * z, bottom - 1.625f * z, 4.125f * z, 2.0f * z), &format, &white);
    g.SetClip(&oldClip);
}

void CInstRubyEdit::DrawSnippetsButton(Gdiplus::Graphics& g, const RectF& r, float z, const Color& body)
{
    Gdiplus::SolidBrush fill(body);
    FillRoundRect(&g, &fill, r, 0.8f * r.Width);
    // The square upper half covers the rounded upper corners, so the button is rounded only at the
    // bottom and seems to hang from the top border.
    g.FillRectangle(&fill, RectF(r.X, r.Y, r.Width, r.Height / 2.0f));
    // The plus sign: two bars half the button's width long, starting a quarter in from its edge
    // and a quarter of a grid unit thick.
    const float h = r.Width / 2.0f;
    const float c = h / 2.0f;
    const float d = z / 8.0f;
    Gdiplus::SolidBrush white(kWhite);
    g.FillRectangle(&white, RectF(r.X + h - d, r.Y + c, 2.0f * d, h));
    g.FillRectangle(&white, RectF(r.X + c, r.Y + h - d, h, 2.0f * d));
}

void CInstRubyEdit::DrawConnectorBox(Gdiplus::Graphics& g, const RectF& b, float z, const Color& body, bool dragged)
{
    const float d = z / 8.0f;
    // The drawn box is smaller than the rectangle that the hit test uses: 1 by 0.75 units out of
    // 1.125 by 1.
    const RectF box(b.X, b.Y, b.Width - d, b.Height - 2.0f * d);
    Gdiplus::SolidBrush fill(body);
    g.FillRectangle(&fill, box);
    // During a drag the outline takes the body colour and so vanishes into the box.
    Gdiplus::Pen outline(dragged ? body : Color(255, 0x96, 0x64, 0x64), d);
    g.DrawRectangle(&outline, box);
    Gdiplus::SolidBrush white(kWhite);
    for (const float k : {1.5f, 3.5f, 5.5f})
        for (const float j : {1.5f, 3.5f})
            g.FillRectangle(&white, RectF(b.X + k * d, b.Y + j * d, d, d));
}

// ---- Hit test and gestures --------------------------------------------------------------

CHitRecord* CInstRubyEdit::HitTestItem(const PointF& point)
{
    // The point is relative to the component's own origin, so the rectangles are built at position
    // 0 and scale 1. OnItemClick builds the same ones at m_x and m_y.
    const PointF none;
    auto hit = [this](int kind) {
        // The answer points to a member that the next hit overwrites; the caller doesn't own it.
        // Null means that no item was hit.
        m_hit.m_item = kind;
        return &m_hit;
    };
    // The tab and the button lie over the code view and must be tried before it.
    if (Contains(GetTabHitRect(none, 1.0f, none), point) || Contains(GetSnippetsButtonRect(none, 1.0f, none), point))
        return hit(kItemHand);
    if (Contains(GetCodeViewRect(none, 1.0f, none), point))
        return hit(kItemText);
    const float s = GetStatusPaneHeight();
    if (s == 0.0f)
        return nullptr;
    if (Contains(GetDividerRect(none, 1.0f, none), point))
        return hit(kItemResizeUpDown);
    if (Contains(GetInputBoxRect(none, 1.0f, none), point) || Contains(GetOutputBoxRect(none, 1.0f, none), point))
        return hit(kItemSmallArrow);
    // The text area ends at m_codeWidth + 1, so this is its right strip of 1.5 units, the same as
    // the scroll track in OnItemClick. It counts only while the content is higher than the pane.
    if (Contains(GetStatusTextRect(none, 1.0f, none), point) && s < m_contentHeight && point.X > m_codeWidth - 0.5f)
        return hit(kItemStandardArrow);
    return nullptr;
}

void CInstRubyEdit::StartDrag(bool& flag, bool moduleRedraw)
{
    // The caller must have checked that there is a synth. The capture taken here is given back in
    // pressEnded.
    CSynth* synth = Synth();
    synth->CaptureMouse();
    synth->AddMouseCapture(this);
    flag = true;
    // Dragging a connector box can change the pins, so the parent module's area is redrawn; the
    // other drags change only this component.
    if (moduleRedraw)
        synth->AddDirtyRect(m_parent, RectF(), true);
    else
        synth->InvalidateView(this);
}

// A press picks the item and may set one of the four drag flags, the moves act on the flag that is
// set, and pressEnded clears them all. The order of the tests on a press matters, as the
// rectangles overlap.
void CInstRubyEdit::OnItemClick(CViewMouseEvent& event)
{
    CSynth* synth = Synth();
    if (!synth)
        return;
    const PointF at(static_cast<float>(m_x), static_cast<float>(m_y));
    const PointF none;
    const float py = event.m_point.Y;
    const float s = GetStatusPaneHeight();
    const float c = m_contentHeight;
    switch (event.m_kind) {
    case CViewMouseEvent::leftPressed: {
        if (Contains(GetTabHitRect(at, 1.0f, none), event.m_point)) {
            SetErrorState(!IsOff(), false);
            synth->InvalidateView(this);
            return;
        }
        if (Contains(GetSnippetsButtonRect(at, 1.0f, none), event.m_point)) {
            ShowSnippetsMenu();
            return;
        }
        if (Contains(GetCodeViewRect(at, 1.0f, none), event.m_point)) {
            event.m_handled = true;
            OpenEditor(event.m_point);
            return;
        }
        if (s <= 0.0f)
            return;
        // The divider is easier to grab by 2 pixels on each side: at a zoom of 10 that is 0.2
        // units. A zoom of zero counts as 1.
        const float grow = 2.0f / (event.m_zoom > 0.0f ? event.m_zoom : 1.0f);
        RectF divider = GetDividerRect(at, 1.0f, none);
        divider = RectF(divider.X - grow, divider.Y - grow, divider.Width + 2.0f * grow, divider.Height + 2.0f * grow);
        if (Contains(divider, event.m_point)) {
            // The state before the drag must be kept now, since the moves change the pane height
            // directly; the release compares against it.
            m_paneAtPress = GetPaneState();
            StartDrag(m_draggingDivider, false);
        } else if (Contains(GetInputBoxRect(at, 1.0f, none), event.m_point)) {
            // The pointer's distance from the box's row is kept, so the box doesn't jump when
            // grabbed: with three inputs, a top of 10 and the pointer at 16.75 it is 0.75.
            m_grabOffset = py - at.Y - 2.0f * static_cast<float>(m_inputs.size());
            m_dragResidue = 0.0f;
            StartDrag(m_draggingInputs, true);
        } else if (Contains(GetOutputBoxRect(at, 1.0f, none), event.m_point)) {
            m_grabOffset = py - at.Y - 2.0f * static_cast<float>(m_outputs.size());
            m_dragResidue = 0.0f;
            StartDrag(m_draggingOutputs, true);
        } else if (const RectF area = GetStatusTextRect(at, 1.0f, none); Contains(area, event.m_point) && c > s) {
            const float thumbLength = (s / c) * (area.Height - 2.0f);
            const RectF thumb(area.X + area.Width - 1.5f,
                              area.Y + (m_scrollPosition / (c - s)) * (area.Height - 2.0f - thumbLength), 1.5f,
                              thumbLength);
            const RectF track(area.X + area.Width - 1.5f, area.Y, 1.5f, area.Height);
            if (Contains(thumb, event.m_point)) {
                // For the thumb the two fields hold other values than for the boxes: the pointer
                // and the scroll position at the press.
                m_grabOffset = py;
                m_dragResidue = m_scrollPosition;
                StartDrag(m_draggingThumb, false);
            } else if (Contains(track, event.m_point)) {
                // A click on the track beside the thumb scrolls by one pane height towards the
                // pointer, within 0 and c - s.
                m_scrollPosition =
                    thumb.Y > py ? std::max(m_scrollPosition - s, 0.0f) : std::min(m_scrollPosition + s, c - s);
                synth->InvalidateView(this);
            }
        }
        return;
    }
    case CViewMouseEvent::moved:
        if (m_draggingDivider) {
            const float rows = PinRows(static_cast<int>(m_inputs.size()), static_cast<int>(m_outputs.size()));
            // The pane reaches from the pointer to the lower edge of the code: with a top of 10, a
            // code height of 12 and the pointer at 17 it is 5 high. The room for the pins goes
            // before the minimum of 0.5.
            const float height = std::min(std::max(at.Y + m_codeHeight - py, 0.5f), m_codeHeight - rows);
            if (height != m_statusPaneHeight) {
                m_statusPaneHeight = height;
                synth->InvalidateView(this);
            }
            if (GetStatusPaneHeight() >= m_contentHeight)
                m_scrollPosition = 0.0f;
        } else if (m_draggingInputs || m_draggingOutputs) {
            DragConnectorBox(py, m_draggingInputs);
        } else if (m_draggingThumb && s > 0.0f) {
            // The thumb's travel is scaled up to the content's: with a pane of 10 and a content of
            // 20, moving 2 units from scroll position 5 gives 9. The outer limit keeps the result
            // at 0 if the content has become smaller than the pane.
            const float scroll = std::max(std::min((py - m_grabOffset) * c / s + m_dragResidue, c - s), 0.0f);
            if (scroll != m_scrollPosition) {
                m_scrollPosition = scroll;
                synth->InvalidateView(this);
            }
        }
        return;
    case CViewMouseEvent::pressEnded: {
        ReleaseCapture();
        synth->RemoveMouseCapture(this);
        // Read before the flags are cleared, because the change is recorded last.
        const bool divider = m_draggingDivider;
        if (divider) {
            // After a drag to 6, a double click can swap to 0.5 and the next one back to 6. At 0.5
            // the other height is left alone, or the release that ends a double click would lose
            // the 6.
            if (m_statusPaneHeight != 0.5f)
                m_altStatusPaneHeight = 0.5f;
            if (GetStatusPaneHeight() >= m_contentHeight)
                m_scrollPosition = 0.0f;
        }
        m_draggingDivider = m_draggingInputs = m_draggingOutputs = m_draggingThumb = false;
        m_dragResidue = 0.0f;
        synth->InvalidateView();
        if (divider)
            RecordPaneChange(m_paneAtPress);
        return;
    }
    case CViewMouseEvent::leftDoubleClick:
        if (s > 0.0f && Contains(GetDividerRect(at, 1.0f, none), event.m_point)) {
            const CRubyPaneStateData before = GetPaneState();
            // A pane too low for its content opens to the content's full height; otherwise the two
            // remembered heights change places. GetStatusPaneHeight still limits the result to the
            // room beside the pins.
            if (m_statusPaneHeight < m_contentHeight)
                m_statusPaneHeight = m_contentHeight;
            else
                std::swap(m_statusPaneHeight, m_altStatusPaneHeight);
            if (GetStatusPaneHeight() >= m_contentHeight)
                m_scrollPosition = 0.0f;
            synth->InvalidateView(this);
            // The press of a double click began a divider drag, whose
            // release takes the whole gesture as one step.
            if (!m_draggingDivider)
                RecordPaneChange(before);
        }
        return;
    default: return;
    }
}

// The pane already has its new state, so the view gets clones of both states to record. A press
// that changed nothing leaves no entry.
void CInstRubyEdit::RecordPaneChange(const CRubyPaneStateData& before)
{
    const CRubyPaneStateData after = GetPaneState();
    CSynth* synth = Synth();
    ISchematicView* view = synth ? synth->GetSchematicView() : nullptr;
    if (view && !(after == before))
        view->RecordMadeChange(CModuleRef(this), before.Clone(), after.Clone());
}

// The box follows the pointer in steps of one connector row: each move adds
// or removes at most one connector.
void CInstRubyEdit::DragConnectorBox(float pointerY, bool inputs)
{
    CSynth* synth = Synth();
    const int count = static_cast<int>(inputs ? m_inputs.size() : m_outputs.size());
    // The wished position of the box's row, from 0 to a unit above the lower edge of the code; e
    // is its distance from the present row.
    const float g = std::max(std::min(m_codeHeight - 1.0f, pointerY - static_cast<float>(m_y) - m_grabOffset), 0.0f);
    float e = g - 2.0f * static_cast<float>(count);
    // More than 1.5 units count as a full step, so there is some play between adding and removing:
    // with three inputs a fourth comes above 7.5, and it goes again only below 6.5. Smaller
    // distances change no connector.
    if (std::fabs(e) < 0.5f)
        e = 0.0f;
    else if (std::fabs(e) > 1.5f)
        e = e > 0.0f ? 2.0f : -2.0f;
    const int inputCount = static_cast<int>(m_inputs.size());
    // Connectors are numbered through, inputs first: with three inputs and two outputs the last
    // output is 4. -1 stands for no inputs and -2 for no outputs, so that an added connector still
    // goes to the right side.
    const int last = inputs ? inputCount - 1 : (m_outputs.empty() ? -2 : inputCount + count - 1);
    bool removedLinked = false;
    if (e >= 2.0f) {
        SendConnectorCommand(last, "*Add");
        e -= 2.0f;
    } else if (e <= -2.0f && count > 0) {
        // The links must be asked for before the command, which may destroy the connector.
        removedLinked = inputs ? m_inputs.back()->HasLinks() : m_outputs.back()->HasLinks();
        SendConnectorCommand(last, "*Delete");
        e += 2.0f;
    }
    m_dragResidue = e;
    // A deleted link can run far outside this component, so the whole view is redrawn.
    if (removedLinked) {
        synth->InvalidateView();
    } else {
        synth->InvalidateView(this);
        synth->AddDirtyRect(m_parent, RectF(), true);
    }
}

void CInstRubyEdit::SendConnectorCommand(int connector, const CString& command)
{
    CSynth* synth = Synth();
    ISchematicView* view = synth ? synth->GetSchematicView() : nullptr;
    // A true answer means that the view has taken the command over; applying it here too would add
    // or delete twice.
    if (view && view->OnConnectorCommand(CModuleRef(this), connector, command))
        return;
    ApplyConnectorCommand(connector, command);
}

void CInstRubyEdit::ApplyConnectorCommand(int connector, const CString& command)
{
    const int inputCount = GetInputCount();
    // A connector and its neighbours renumber and move to their rows.
    auto placeRows = [this] {
        // Rows are 2 units apart starting at 1, so the pins lie at 1, 3, 5 and so on.
        for (std::size_t i = 0; i < m_inputs.size(); ++i) {
            m_inputs[i]->SetIndex(static_cast<int>(i));
            m_inputs[i]->SetOffset(m_inputs[i]->GetXOffset(), static_cast<short>(2 * i + 1));
        }
        for (std::size_t i = 0; i < m_outputs.size(); ++i)
            m_outputs[i]->SetOffset(m_outputs[i]->GetXOffset(), static_cast<short>(2 * i + 1));
        PlaceConnectors();
    };
    if (command.Find("*Delete") >= 0) {
        const bool input = connector >= 0 && connector < inputCount;
        // With three inputs, connector 4 is the output at index 1. Numbers outside both lists are
        // ignored.
        const int index = input ? connector : connector - inputCount;
        if (connector < 0 || index >= (input ? inputCount : GetOutputCount()))
            return;
        CConnectorBase* gone = input ? static_cast<CConnectorBase*>(GetInput(index)) : GetOutput(index);
        // The loop runs over a copy, so it doesn't depend on what deleting a link does to the
        // connector's own list. The links go before the connector, and gone must not be used after
        // the erase.
        const std::vector<CLink*> links = gone->GetLinks();
        for (CLink* link : links)
            link->Delete();
        if (input)
            m_inputs.erase(m_inputs.begin() + static_cast<std::ptrdiff_t>(index));
        else
            m_outputs.erase(m_outputs.begin() + static_cast<std::ptrdiff_t>(index));
        // The rows are put in order first, so the handlers called next find the connectors at
        // their new places.
        placeRows();
        if (input)
            OnInputRemoved(static_cast<short>(index));
        else
            OnOutputRemoved(static_cast<short>(index));
    } else if (command.Find("*Add") >= 0) {
        // The new connector takes the type of the one it follows.
        const bool input = connector == -1 || (connector >= 0 && connector < inputCount);
        // The place within its own side, or -1 to insert at the front. With three inputs, 4 means
        // after output 1, so the new output gets index 2; -1 starts the inputs and -2 the outputs.
        const int after = connector < 0 ? -1 : (input ? connector : connector - inputCount);
        if (!input && after >= GetOutputCount())
            return; // no such connector (a command from before a change)
        // The first connector of a side has none to follow and becomes a string connector.
        CConnectorBase* model = after < 0 ? nullptr
                                : input   ? static_cast<CConnectorBase*>(GetInput(after))
                                          : GetOutput(after);
        const int type = model ? model->GetType() : ctString;
        const int index = after + 1;
        if (input) {
            auto added = std::make_unique<CConnectorIn>(this, index, 0, static_cast<short>(2 * index + 1));
            added->SetType(type);
            m_inputs.insert(m_inputs.begin() + static_cast<std::ptrdiff_t>(index), std::move(added));
        } else {
            auto added = std::make_unique<CConnectorOut>(this, index, 0, static_cast<short>(2 * index + 1));
            added->SetType(type);
            m_outputs.insert(m_outputs.begin() + static_cast<std::ptrdiff_t>(index), std::move(added));
        }
        // An insertion in the middle shifts the connectors behind it, whose rows are corrected
        // here before the handlers are called.
        placeRows();
        if (input)
            OnInputInserted(static_cast<short>(index));
        else
            OnOutputInserted(static_cast<short>(index));
    }
}
