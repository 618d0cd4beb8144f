// How a module draws itself in its parent's schematic (a grey rounded box
// with the labels of its ports, or the frame of its panel, with the
// properties button, the wireless and synchronisation marks and, in the
// editor, the error badge) and how its inside is drawn. Pixels are grid
// units times the zoom z; every rounded rectangle of the body has corner
// diameter z.

#include "model/InstAllIn.h"
#include "model/InstAllOut.h"
#include "model/InstModuleGui.h"
#include "model/InstWirelessOut.h"
#include "drawing/DrawPaths.h"
#include "drawing/DrawText.h"
#include "drawing/DrawingGeometry.h"
#include "drawing/DrawingSwitches.h"
#include "drawing/HatchFrame.h"
#include "model/RunMode.h"
#include "model/ModelEngine.h"
#include "model/InstCustom.h"
#include "model/ModelPreferences.h"

#include <algorithm>
#include <cmath>
#include <memory>

using namespace Gdiplus;

namespace {

// The top byte of each ARGB value is its alpha: 0x80 is 128 of 255, so the body lets about half of
// what lies under it show through, while the 0xFF colours cover it.
constexpr ARGB kBodyColour = 0x80808080;
constexpr ARGB kTabColour = 0xFF8C8C8C;
constexpr ARGB kTabTextColour = 0xFFFFFFFF;
constexpr ARGB kSyncColour = 0x80FFFFFF;
constexpr ARGB kErrorBadgeColour = 0xFFA01414;
constexpr ARGB kErrorBadgeOutline = 0xC4FFFFFF;
constexpr ARGB kButtonColour = 0xFF878787;
constexpr ARGB kButtonRing = 0xFF606060;
constexpr ARGB kButtonGlyph = 0xFFE6E6E6;
constexpr ARGB kPinHead = 0xFFD2D2D2;
constexpr ARGB kWirelessConnected = 0xFF96FF96;
constexpr ARGB kWirelessIdle = 0xFFD2D2D2;
// In grid units; the drawing code multiplies it by the zoom when it creates a font.
constexpr float kLabelTextSize = 1.1f;
// A body narrower than this (grid units) shows only "!" in its error badge.
constexpr float kFullBadgeWidth = 15.0f;

// Climbs the parent links until a module has none, so a module without a parent is its own root.
// The argument must not be null.
CInstCustom* RootOf(CInstCustom* module)
{
    while (module->GetParent())
        module = module->GetParent();
    return module;
}

// The longest prefix of text that, followed by "..", measures below limit.
CString CutToWidth(Graphics& g, const CString& text, const Font* font, float limit)
{
    // Starts one character short, as the callers come here only with a text that is too wide as a
    // whole. "abcd" is tried as "abc..", "ab.." and "a..", each measured afresh. The bare ".." is
    // returned unmeasured, so the result can still be wider than limit.
    for (int n = text.GetLength() - 1; n > 0; --n) {
        const CString cut = text.Left(n) + "..";
        if (MeasureText(&g, cut, font, 100000.0f).Width < limit)
            return cut;
    }
    return "..";
}

// A tab with rounded right corners (a left label) or rounded left corners.
void FillTab(Graphics& g, const RectF& rect, bool roundRight, float zoom)
{
    GraphicsPath path;
    // The corner diameter is capped by both sides, so the two arcs of a small tab can't overlap.
    // An empty tab gives 0 and draws nothing.
    const float d = std::min({zoom, rect.Width, rect.Height});
    if (d <= 0)
        return;
    // GDI+ measures angles clockwise from the positive x axis, so 270 is the top of a circle. Both
    // branches go round the tab clockwise, and the path joins the end of each piece to the start
    // of the next with a straight line.
    if (roundRight) {
        path.AddLine(rect.X, rect.Y, rect.GetRight() - d / 2, rect.Y);
        path.AddArc(RectF(rect.GetRight() - d, rect.Y, d, d), 270, 90);
        path.AddArc(RectF(rect.GetRight() - d, rect.GetBottom() - d, d, d), 0, 90);
        path.AddLine(rect.GetRight() - d / 2, rect.GetBottom(), rect.X, rect.GetBottom());
    } else {
        path.AddArc(RectF(rect.X, rect.Y, d, d), 180, 90);
        path.AddLine(rect.X + d / 2, rect.Y, rect.GetRight(), rect.Y);
        path.AddLine(rect.GetRight(), rect.GetBottom(), rect.X + d / 2, rect.GetBottom());
        path.AddArc(RectF(rect.X, rect.GetBottom() - d, d, d), 90, 90);
    }
    path.CloseFigure();
    const SolidBrush brush(kTabColour);
    g.FillPath(&brush, &path);
}

} // namespace

// ---- Rectangle conversions -------------------------------------------------------

CRect ToRectEdges(float x, float y, float width, float height)
{
    // Truncates the far edges, not the size: x = 1.6 and width = 1.6 give the edges 1 and 3, a
    // width of 2. ToRect truncates the width itself and gives 1 for the same input.
    return CRect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + width), static_cast<int>(y + height));
}

Gdiplus::Rect ToRect(float x, float y, float width, float height)
{
    return Gdiplus::Rect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(width), static_cast<int>(height));
}

RectF RoundRectF(const RectF& rect)
{
    // Position and size are rounded separately, so the right edge can move by more than half a
    // pixel: X = 0.5 and Width = 1.5 become 1 and 2, and the right edge goes from 2 to 3.
    return RectF(std::round(rect.X), std::round(rect.Y), std::round(rect.Width), std::round(rect.Height));
}

// ---- The module in its parent's schematic -----------------------------------------

void CInstCustom::DrawAt(Graphics& g, const PointF& position, float zoom, int /*value*/)
{
    DrawModuleAt(g, position, zoom, nullptr);
}

// Position p is in grid units, clip in pixels; a null clip means the whole panel is drawn. The
// order of the calls is the stacking order: body, panel, marks and button, error badge, and the
// connectors on top.
void CInstCustom::DrawModuleAt(Graphics& g, const PointF& p, float z, const RectF* clip)
{
    if (z == 0.0f)
        return;
    // A module without an engine counts as decorated; only an engine set to plain drawing turns
    // the decorations off.
    const bool decorations = !(GetEngine() && GetEngine()->IsPlainDrawing());
    DrawBody(g, p, z);
    if (m_currentGui) {
        const RectF area = m_currentGui->GetArea();
        const RectF a = ScaleRect(area, z, true);
        RectF visible;
        if (clip) {
            // The part of the clip over the panel, relative to the panel's corner.
            const float cornerX = a.X + p.X * z, cornerY = a.Y + p.Y * z;
            // The intersection of clip and panel. With the panel's corner at 100, a panel width of
            // 50 and a clip from 120 to 200, x is 120 and visible starts at 20 with a width of 150
            // - 120 = 30.
            const float x = std::max(clip->X, cornerX), y = std::max(clip->Y, cornerY);
            visible = RectF(x - cornerX, y - cornerY, std::min(clip->GetRight(), cornerX + a.Width) - x,
                            std::min(clip->GetBottom(), cornerY + a.Height) - y);
        }
        m_currentGui->DrawPanel(p.X + area.X, p.Y + area.Y, g, z, clip ? &visible : nullptr);
    }
    const float w = static_cast<float>(GetGuiWidth()), h = static_cast<float>(GetGuiHeight());
    if (decorations) {
        const bool propertiesShown = m_currentGui && m_currentGui->IsPropertiesPanel();
        if (!propertiesShown && HasWirelessOutComponent()) {
            // One transmitter with a receiver is enough for the connected colour. The cast below
            // relies on CollectWirelessOuts listing nothing but CInstWirelessOut objects.
            InstList transmitters;
            CollectWirelessOuts(transmitters);
            const bool connected = std::any_of(transmitters.begin(), transmitters.end(), [](CInst* t) {
                return static_cast<CInstWirelessOut*>(t)->CountReceivers() > 0;
            });
            // The properties button takes the lower right corner, so the mark moves to the top row
            // when there is one. Without it the mark starts two units above the bottom, at 8 for a
            // height of 10.
            const float v = HasPropertiesGui() ? 0.0f : h - 2.0f;
            DrawWirelessMark(g, PointF((p.X + w - 3.0f) * z, (p.Y + v) * z), z, connected);
        }
        if (HasPropertiesGui())
            DrawPropertiesButton(g, p, z);
    }
    // Tied to the run mode and not to decorations, so plain drawing still shows the badge.
    if (GetRunMode() == 0 && HasError())
        DrawErrorBadge(g, p, z);
    if (decorations)
        DrawConnectorsAt(g, p, z, false);
}

void CInstCustom::DrawBody(Graphics& g, const PointF& p, float z)
{
    const float w = static_cast<float>(GetGuiWidth()), h = static_cast<float>(GetGuiHeight());
    // The body starts one grid unit left of the module's position, so its right edge is at p.X + w
    // - 1. DrawErrorBadge builds the same rectangle for itself, and the two have to stay equal.
    const RectF body((p.X - 1.0f) * z, p.Y * z, w * z, h * z);
    const SolidBrush brush(kBodyColour);
    if (!m_currentGui) {
        FillRoundRect(&g, &brush, body, z);
        DrawPortLabels(g, body, z);
    } else if (m_currentGui->IsPropertiesPanel()) {
        FillRoundRect(&g, &brush, body, z);
    } else if (!HasTitleFrame()) {
        // A panel without a title frame gets no body, only this dashed outline when its view is
        // unlinked and the module is at least three units wide.
        if (m_currentGui->IsViewUnlinked() && w >= 3.0f) {
            Pen dashed(kBodyColour, 0.125f * z);
            // Dash lengths count in pen widths: at 0.125 z a dash is 0.5 z long and a gap 0.125 z.
            const REAL pattern[] = {4, 1};
            dashed.SetDashPattern(pattern, 2);
            DrawRoundRect(&g, &dashed, body, z);
        }
    } else {
        // The body around the panel, which DrawModuleAt draws in the hole.
        Region saved;
        // The exclusion narrows the clip the caller set, so that clip is kept and put back after
        // the fill. Without this DrawModuleAt could not draw the panel, whose area would still be
        // cut out. The hole itself keeps the half-transparent grey from lying behind the panel.
        g.GetClip(&saved);
        const RectF area = GetGuiRect();
        g.SetClip(ScaleRect(RectF(area.X + p.X, area.Y + p.Y, area.Width, area.Height), z, true), CombineModeExclude);
        FillRoundRect(&g, &brush, body, z);
        g.SetClip(&saved);
    }
    if (m_exportExcluded) {
        // The hatch is drawn an eighth of a unit inside the body on every side.
        const float s = 0.125f * z;
        DrawHatchedRoundRect(&g, kExportExcludedHatch,
                             RectF(body.X + s, body.Y + s, body.Width - 2 * s, body.Height - 2 * s), z, z);
    }
    // The search from the root of the module tree stands last in the condition, so modules without
    // a positive id don't pay for it at each drawing.
    if (!m_syncMarkSuppressed && m_syncId > 0 && GetEngine() && ContainsSyncId(m_syncId, RootOf(this), this))
        DrawSyncMark(g, body, z);
    if (GetDrawLabelsFlag())
        DrawLabel(g, p, z);
}

void CInstCustom::DrawSyncMark(Graphics& g, const RectF& body, float z)
{
    // One unit square, half a unit from the left and bottom edges of the body.
    RectF box(body.X + 0.5f * z, body.GetBottom() - 1.5f * z, z, z);
    if (HasError()) {
        // Out of the error badge's way.
        if (HasFrontPanelGui()) {
            // Two units up, but less on a low body so that the mark stays inside: a height of 3
            // units allows a shift of 1, which leaves half a unit above the mark.
            box.Y -= std::min(2.0f * z, std::max(0.0f, body.Height - 2.0f * z));
        } else {
            // The badge ends 2.25 units from the left edge when narrow and 14 when full. A shift
            // of 2 or 14 puts the mark at 2.5 or 14.5, just past it. These numbers and the limit
            // of 15 follow DrawErrorBadge and must change with it. The cap in the next line keeps
            // the mark in the body: a width of 3 allows a shift of 1.
            const float t = body.Width < 15.0f * z ? 2.0f * z : 14.0f * z;
            box.X += std::max(0.0f, std::min(t, body.Width - 2.0f * z));
        }
    }
    const Pen arcs(kSyncColour, 0.18f * z);
    // Two opposite arcs with a gap of 70 degrees after each. The first ends at the bottom of the
    // circle, the second at the top, where the arrow heads carry on clockwise: to the right above,
    // to the left below.
    g.DrawArc(&arcs, box, -20, 110);
    g.DrawArc(&arcs, box, 160, 110);
    Pen heads(kSyncColour, 0.32f * z);
    heads.SetEndCap(LineCapArrowAnchor);
    g.DrawLine(&heads, PointF(box.X + 0.68f * z, box.Y), PointF(box.X + z, box.Y));
    g.DrawLine(&heads, PointF(box.X + 0.32f * z, box.Y + z), PointF(box.X, box.Y + z));
}

// Each port index is one row, two grid units high, shared by input i on the left and output i on
// the right. The left label takes its room first, and the right one gets what remains.
void CInstCustom::DrawPortLabels(Graphics& g, const RectF& body, float z)
{
    const int inputs = GetInputPortCount(), outputs = GetOutputPortCount();
    // The font size includes the zoom, so the widths measured below are pixels and can be compared
    // with the body. Without a font no labels are drawn.
    const std::unique_ptr<Font> font(CreateGdiplusFont("Arial", kLabelTextSize * z, FontStyleRegular));
    if (!font)
        return;
    for (int i = 0; i < std::max(inputs, outputs); ++i) {
        CString left = i < inputs && GetInputPort(i) ? GetInputPort(i)->GetLabel() : CString();
        CString right = i < outputs && GetOutputPort(i) ? GetOutputPort(i)->GetLabel() : CString();
        // An input labelled "<0>" is treated as having no label; outputs are not tested for this.
        if (left == "<0>")
            left.Empty();
        if (left.IsEmpty() && right.IsEmpty())
            continue;
        if (body.Width < 2.0f * z)
            continue;
        const bool hasInput = i < inputs, hasOutput = i < outputs;
        // The tab of row i spans 2i + 1.2 to 2i + 2.8 units. The room for the left label ends 1.8
        // units before the body's right edge if the row has an output, else 0.8 units before it.
        RectF leftRect(body.X + 0.7f * z, body.Y + (2.0f * i + 1.2f) * z,
                       hasOutput ? body.Width - 2.5f * z : body.Width - 1.5f * z, 1.6f * z);
        float leftWidth = 0;
        if (!left.IsEmpty()) {
            leftWidth = MeasureText(&g, left, font.get(), 100000.0f).Width;
            // A label alone in its row is cut from 0.65 units below the room's width, one with a
            // label opposite only from 0.1 units above it. With room for 10 units these limits are
            // 9.35 and 10.1. Either way the cut text ends up below 9.35, unless only ".." is left.
            const float k = right.IsEmpty() ? 0.65f : -0.1f;
            if (leftWidth >= leftRect.Width - k * z) {
                left = CutToWidth(g, left, font.get(), leftRect.Width - 0.65f * z);
                leftWidth = MeasureText(&g, left, font.get(), 100000.0f).Width;
            }
            // The 0.8 units beyond the text are its margins, 0.4 on each side.
            const RectF tab(leftRect.X, leftRect.Y, leftWidth + 0.8f * z, leftRect.Height);
            FillTab(g, tab, true, z);
            DrawTextInRect(&g, RectF(tab.X + 0.4f * z, tab.Y + 0.185f * z, leftWidth, leftRect.Height), left,
                           font.get(), kTabTextColour, 0, 0, false);
        }
        // What the left label leaves, in pixels. At z = 10 a body of 20 units has a row of 175
        // pixels; a left text of 60 leaves 175 - 63.5 = 111.5. With less than one pixel left the
        // right label is dropped.
        const float r = leftRect.Width - (leftWidth + 0.35f * z);
        if (r >= 1.0f && !right.IsEmpty()) {
            // The start depends on whether the row has an input, and width makes up for it, so the
            // text field ends 1.9 units before the body's right edge in both cases. Change the
            // offsets in start and width together.
            const float start = leftRect.X + leftWidth + 0.35f * z + (hasInput ? 0.7f * z : -0.8f * z);
            const float width = hasInput ? r - 0.8f * z : r + 0.7f * z;
            float rightWidth = MeasureText(&g, right, font.get(), 100000.0f).Width;
            if (rightWidth >= width - 0.65f * z) {
                right = CutToWidth(g, right, font.get(), width - 0.65f * z);
                rightWidth = MeasureText(&g, right, font.get(), 100000.0f).Width;
            }
            // Right-aligned: moved by the room the text leaves, in eighths of a
            // pixel; the tab runs on to where the left tabs start on the other side.
            const float x = start + std::floor(std::max(0.0f, width - rightWidth) * 8.0f) / 8.0f;
            // Usually the second value wins and the tab ends 0.7 units before the body's right
            // edge. The first one matters when even the cut text is wider than its field: the tab
            // then grows with the text.
            const RectF tab(x, leftRect.Y, std::max(rightWidth + 1.1f * z, body.GetRight() - 0.7f * z - x),
                            leftRect.Height);
            FillTab(g, tab, false, z);
            DrawTextInRect(&g, RectF(x + 0.7f * z, tab.Y + 0.185f * z, rightWidth, leftRect.Height), right, font.get(),
                           kTabTextColour, 0, 0, false);
        }
    }
}

void CInstCustom::DrawWirelessMark(Graphics& g, const PointF& q, float z, bool connected)
{
    const Color colour(connected ? kWirelessConnected : kWirelessIdle);
    const Pen pen(colour, 0.2f * z);
    // Both arcs bulge to the right, and they and the dot are centred on the same height, one unit
    // below q.Y. q is the mark's upper left corner in pixels.
    g.DrawArc(&pen, RectF(q.X + 0.5f * z, q.Y + 0.25f * z, z, 1.5f * z), 280, 160);
    g.DrawArc(&pen, RectF(q.X + 0.6f * z, q.Y + 0.55f * z, 0.5f * z, 0.9f * z), 275, 170);
    const SolidBrush dot(colour);
    g.FillEllipse(&dot, RectF(q.X + 0.59f * z, q.Y + 0.865f * z, 0.27f * z, 0.27f * z));
}

void CInstCustom::DrawPropertiesButton(Graphics& g, const PointF& p, float z)
{
    const float right = p.X + GetGuiWidth(), bottom = p.Y + GetGuiHeight();
    // The circle keeps 0.3 units from the right and bottom edges of the body, whose right edge is
    // one unit left of p.X + width.
    const RectF circle((right - 2.7f) * z, (bottom - 1.7f) * z, 1.4f * z, 1.4f * z);
    const SolidBrush fill(kButtonColour);
    g.FillEllipse(&fill, circle);
    const bool shown = m_currentGui && m_currentGui->IsPropertiesPanel();
    // With automatic closing turned off in the preferences each properties panel counts as pinned,
    // whatever its own flag says.
    const bool pinned = m_propertiesPinned || !GetModelPreferences().autoCloseProperties;
    if (shown && pinned) {
        const Pen ring(kButtonRing, 0.18f * z);
        g.DrawEllipse(&ring, circle);
    }
    const Pen glyph(kButtonGlyph, 0.18f * z);
    if (!shown) {
        // P: a stroke, a top bar, a half-round bowl and a middle bar.
        const float x = (right - 2.175f) * z, y = (bottom - 1.35f) * z;
        g.DrawLine(&glyph, PointF(x, y), PointF(x, y + 0.75f * z));
        g.DrawLine(&glyph, PointF(x, y), PointF(x + 0.315f * z, y));
        // The bowl is as high as the distance between the two bars, 0.375 z, so its ends meet
        // them.
        g.DrawArc(&glyph, RectF(x + 0.315f * z - 0.105f * z, y, 0.21f * z, 0.375f * z), -90, 180);
        g.DrawLine(&glyph, PointF(x + 0.315f * z, y + 0.375f * z), PointF(x, y + 0.375f * z));
    } else if (pinned) {
        // A pin: a needle and a head of two plates.
        const RectF box((right - 2.325f) * z, (bottom - 1.325f) * z, 0.65f * z, 0.65f * z);
        const Pen needle(kButtonGlyph, 0.125f * z);
        g.DrawLine(&needle, PointF(box.X + box.Width / 2, box.Y + 0.35f * box.Height),
                   PointF(box.X + box.Width / 2, box.GetBottom()));
        const SolidBrush head(kPinHead);
        g.FillRectangle(&head, RectF(box.X + 0.25f * box.Width, box.Y, 0.5f * box.Width, 0.3f * box.Height));
        g.FillRectangle(&head, RectF(box.X, box.Y + 0.3f * box.Height, box.Width, 0.12f * box.Height));
    } else {
        // A shown panel that isn't pinned gets a cross, centred in the circle like the pin.
        const RectF box((right - 2.325f) * z, (bottom - 1.325f) * z, 0.65f * z, 0.65f * z);
        g.DrawLine(&glyph, PointF(box.X, box.Y), PointF(box.GetRight(), box.GetBottom()));
        g.DrawLine(&glyph, PointF(box.GetRight(), box.Y), PointF(box.X, box.GetBottom()));
    }
}

void CInstCustom::DrawErrorBadge(Graphics& g, const PointF& p, float z)
{
    const float w = static_cast<float>(GetGuiWidth()), h = static_cast<float>(GetGuiHeight());
    const RectF body((p.X - 1.0f) * z, p.Y * z, w * z, h * z);
    const bool narrow = w < kFullBadgeWidth;
    Region saved;
    g.GetClip(&saved);
    // This replaces the caller's clip until the badge is done. It cuts off the outer half of the
    // outline along the body's edges, and the badge itself on bodies narrower than its 2.25 units.
    g.SetClip(body);
    // The badge's right edge lies at b + 2 units: 2.25 when narrow, 14 when full. DrawSyncMark
    // counts on both values.
    const float b = narrow ? 0.25f * z : 12.0f * z;
    GraphicsPath badge;
    badge.AddArc(RectF(body.X, body.GetBottom() - 2.0f * z, 2.0f * z, 2.0f * z), 90, 90);
    // Both ends are the same point: the path runs to it straight from the arc at the lower left
    // corner.
    badge.AddLine(PointF(body.X + b, body.GetBottom() - 2.0f * z), PointF(body.X + b, body.GetBottom() - 2.0f * z));
    badge.AddArc(RectF(body.X + b - z, body.GetBottom() - 2.0f * z, 3.0f * z, 3.0f * z), -90, 90);
    badge.AddLine(PointF(body.X + b + 2.0f * z, body.GetBottom() - 0.5f * z),
                  PointF(body.X + b + 2.0f * z, body.GetBottom()));
    badge.CloseFigure();
    const SolidBrush fill(kErrorBadgeColour);
    g.FillPath(&fill, &badge);
    const Pen outline(kErrorBadgeOutline, 0.2f * z);
    g.DrawPath(&outline, &badge);
    const std::unique_ptr<Font> font(CreateGdiplusFont("Arial", kLabelTextSize * z, FontStyleBold));
    // If the font can't be created the badge is still drawn, only without its text.
    if (font)
        DrawTextInRect(&g, RectF(body.X + 0.75f * z, body.GetBottom() - 1.625f * z, b + z, 2.0f * z),
                       narrow ? "!" : "! Error Inside Module", font.get(), 0xFFFFFFFF, 0, 0, true);
    // Put back before the hatch, which is to be drawn within the caller's clip again.
    g.SetClip(&saved);
    const float s = 0.125f * z;
    DrawHatchedRoundRect(&g, kErrorHatch, RectF(body.X + s, body.Y + s, body.Width - 2 * s, body.Height - 2 * s), z, z);
}

// ---- The module's inside ---------------------------------------------------------------

void CInstCustom::DrawContentsAt(Graphics& g, float zoom, float viewX, float viewY, const InstList& include,
                                 const InstList& exclude, bool linkFilter, int drawValue, bool panelsAsConnectors,
                                 bool linksOnTop, bool noLinks)
{
    // Held until the method returns, so the whole drawing takes place under the lock.
    const CViewLock lock(GetEngine());
    // Moves the view's corner to the origin: with viewX = 40 the content at pixel 40 appears at
    // the left edge. The opposite translation below undoes it, which works only if m_contents.Draw
    // leaves the transform as it found it.
    g.TranslateTransform(-viewX, -viewY);
    m_contents.Draw(g, zoom, include, exclude, linkFilter, drawValue, panelsAsConnectors, linksOnTop, noLinks);
    g.TranslateTransform(viewX, viewY);
}

void CInstCustom::DrawContents(Graphics& g, const InstList& include, const InstList& exclude, bool linkFilter,
                               int drawValue, bool panelsAsConnectors, bool linksOnTop, bool noLinks)
{
    // Uses the zoom and scroll position the module keeps for its own inside, not those of its
    // parent.
    DrawContentsAt(g, m_zoom, m_viewX, m_viewY, include, exclude, linkFilter, drawValue, panelsAsConnectors, linksOnTop,
                   noLinks);
}

void CInstCustom::DrawForEditor(Graphics& g)
{
    // Empty lists for include and exclude. The preference is read at each drawing, so a change
    // shows the next time.
    DrawContentsAt(g, m_zoom, m_viewX, m_viewY, {}, {}, true, 0, false, GetModelPreferences().linksOnTop, false);
}
