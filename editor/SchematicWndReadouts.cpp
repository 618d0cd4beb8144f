// The readouts of connector values: the common box beside the connector and
// what each kind of connector shows in it. Every measure is in window
// pixels and follows the zoom z (pixels per grid unit).

#include "editor/SchematicWnd.h"

#include "drawing/Colour.h"
#include "drawing/DrawPaths.h"
#include "drawing/DrawText.h"
#include "drawing/DrawingScopes.h"
#include "drawing/UiFont.h"
#include "model/ConnectorBase.h"
#include "model/ConnectorType.h"
#include "model/ConnectorTypeId.h"
#include "model/Inst.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

using namespace Gdiplus;

namespace {

// Draws a connector's current value as text, a colour swatch, a picture, a plot or a true/false
// word. Each readout works out the size its content wants and calls DrawReadoutFrame, which paints
// the box and returns the rectangle to fill; content drawn before that call would be covered. The
// area goes in as the room available and comes back as the box used, while the box colour is the
// return value. The float and double scopes share the DrawScope template.
constexpr int kValueFont = 26;
constexpr int kCountFont = 27;
// Samples per lane. A probe buffer holds the lanes one after another, so lane 2 runs from index
// 512 to 767.
constexpr int kProbeLength = 256;
constexpr int kLanes = 4;

constexpr ARGB kWhite = 0xFFFFFFFF;
constexpr ARGB kBlack = 0xFF000000;
constexpr ARGB kNotProcessed = 0x64FFFFFF;
// Indexed by lane and used for both the trace and the number below it, which is how a reader
// matches them.
constexpr ARGB kLaneColours[kLanes] = {0xFFFFFFFF, 0xFF00FF00, 0xFFFFFF00, 0xFFFFA500};
constexpr ARGB kExponent = 0xB4FFFF00;
constexpr ARGB kDimExponent = 0x50FFFF00;

// The caller owns the font; the smart pointer frees it when the readout returns.
std::unique_ptr<Font> ReadoutFont(float z)
{
    return std::unique_ptr<Font>(CreateUiFont(kValueFont, 1.375f * z));
}

SizeF SizeOf(const RectF& r)
{
    return SizeF(r.Width, r.Height);
}

// The alpha of a colour times the opacity.
Color Faded(ARGB colour, float opacity)
{
    // The clamp keeps the product within a byte, where a larger opacity would wrap round. Alpha
    // 100 at opacity 0.5 gives 50; red, green and blue stay as they are.
    const Color c(colour);
    return Color(static_cast<BYTE>(static_cast<float>(c.GetA()) * std::clamp(opacity, 0.0f, 1.0f)), c.GetR(), c.GetG(),
                 c.GetB());
}

// The connector's colour at three quarters intensity, its alpha times the opacity.
Color BoxColourOf(CConnectorBase& connector, float opacity)
{
    return Faded(connector.GetColour(0.75f), opacity);
}

// A checkerboard under a picture or a colour, and the black frame round it.
void FillCheckerboard(Graphics& g, const RectF& rect)
{
    // The pattern shows through wherever what is drawn over it is translucent, which makes alpha
    // visible.
    const HatchBrush board(HatchStyleLargeCheckerBoard, Color(0xFFD3D3D3), Color(kWhite));
    g.FillRectangle(&board, rect);
}

void FrameSharp(Graphics& g, const RectF& rect, float z)
{
    CGraphicsSharpScope sharp(&g, false);
    const Pen frame(Color(kBlack), z / 8);
    g.DrawRectangle(&frame, rect);
}

// Chooses the probe call by sample width at compile time. The branch not taken is discarded, which
// it has to be, as its pointer type wouldn't match. False means there are no samples to show.
template <class T>
bool ProbeOf(CConnectorBase& connector, T* samples, T* minimum, T* maximum)
{
    if constexpr (sizeof(T) == sizeof(double))
        return connector.GetProbeSamplesDouble(samples, minimum, maximum);
    else
        return connector.GetProbeSamples(samples, minimum, maximum);
}

// A bound of the plot's range: finite and within 1e30 (a bound that is not
// a number counts as 0).
double GuardBound(double bound)
{
    // Tested first, because clamp hands a NaN straight back. Infinity becomes 1e30, so the
    // difference of two bounds stays finite as a double.
    if (std::isnan(bound))
        return 0.0;
    return std::clamp(bound, -1e30, 1e30);
}

} // namespace

// Lays out and paints the box, the optional trigger count and the type's icon, and returns where
// the content goes. That rectangle can be smaller than the size asked for when the area is tight,
// so callers should place things by the result. On return the area holds the box.
RectF CSchematicWnd::DrawReadoutFrame(Graphics& g, CConnectorBase& connector, bool showCount, const PointF& anchor,
                                      const SizeF& content, RectF& area, const Color& boxColour,
                                      const Color& countColour) const
{
    const float z = m_model.GetZoom();
    // The margin inside the box, and the width set aside for the type icon.
    const float m = 0.33f * z, iconColumn = 2.75f * z;

    std::unique_ptr<Font> countFont;
    CString count;
    SizeF footer(0, 0);
    if (showCount) {
        countFont.reset(CreateUiFont(kCountFont, 1.125f * z));
        count.Format("%llu", static_cast<unsigned long long>(connector.GetTriggerCount()));
        const RectF measured = MeasureText(&g, count, countFont.get(), area.Width - iconColumn - 2 * m - 1.25f * z);
        // The extra 1.25 z is the trigger glyph, one z wide, and a gap of a quarter z before the
        // number.
        footer = SizeF(measured.Width + 1.25f * z, measured.Height);
    }
    // With z 16 and a content width of 224, that is 10.56 + 224 + 44 = 278.56, cut to the area if
    // it is narrower.
    const float width = std::min(2 * m + std::max(content.Width, footer.Width) + iconColumn, area.Width);
    // With a count there are four margins: top, bottom, and two between content and footer. The
    // box is at least 3 z high, but the area's height has the last word.
    const float height =
        std::min(std::max(content.Height + footer.Height + (showCount ? 4 * m : 2 * m), 3 * z), area.Height);
    // The box keeps to the side of the area away from the anchor, the icon
    // column to the box's side facing it.
    const bool anchorLeft = area.X > anchor.X;
    // With the anchor left of the area the box starts at the area's left edge, otherwise it ends
    // at the right one, so a narrow box stays next to its connector. It is centred vertically.
    const RectF box(anchorLeft ? area.X : area.GetRight() - width, area.Y + (area.Height - height) / 2, width, height);
    const RectF inner(box.X + m + (anchorLeft ? iconColumn : 0), box.Y + m, box.Width - 2 * m - iconColumn,
                      box.Height - 2 * m);
    // What is left for the content once the footer and its two margins are taken off.
    const float contentRoom = inner.Height - (showCount ? 2 * m + footer.Height : 0);
    SizeF placed(std::min(content.Width, inner.Width), std::min(content.Height, contentRoom));

    const SolidBrush fill(boxColour);
    FillRoundRect(&g, &fill, box, z);

    RectF contentRect;
    if (!showCount) {
        contentRect = RectF(inner.X + (inner.Width - placed.Width) / 2, inner.Y + (inner.Height - placed.Height) / 2,
                            placed.Width, placed.Height);
    } else {
        // Above a count the content sits at the top, centred only sideways.
        contentRect = RectF(inner.X + (inner.Width - placed.Width) / 2, inner.Y, placed.Width, placed.Height);
        const float footerTop = inner.GetBottom() - footer.Height;
        // The band under the count, within the box's rounded bottom.
        {
            GraphicsPath outline;
            AddRoundRectPath(&outline, box, z, false);
            Region kept;
            // The clip in force is saved and restored afterwards; the intersection stops the
            // square band from painting over the box's rounded corners without widening the
            // caller's clip.
            g.GetClip(&kept);
            g.SetClip(&outline, CombineModeIntersect);
            // A faint dark tint on a light box and a faint light one on a dark box, so the band
            // can be seen on either.
            const SolidBrush tint(Color(ColorLuminance(boxColour) > 0.5f ? 0x1E000000 : 0x1EFFFFFF));
            g.FillRectangle(&tint, RectF(box.X, footerTop - m, box.Width, box.GetBottom() - (footerTop - m)));
            g.SetClip(&kept);
        }
        // The trigger glyph in a square of side z, then the count.
        const float left = inner.X + (inner.Width - footer.Width) / 2;
        const float middle = footerTop + footer.Height / 2;
        const RectF square(left, middle - z / 2, z, z);
        const Pen pen(countColour, z / 4);
        g.DrawLine(&pen, square.X, square.GetBottom(), square.GetRight(), square.GetBottom());
        // The upright ends z / 8 above the base line's centre, which is half the pen's width. It
        // thus meets the base line's upper edge, and a translucent colour isn't laid on twice
        // where they join.
        g.DrawLine(&pen, square.X + z / 2, square.Y, square.X + z / 2, square.GetBottom() - z / 8);
        DrawTextInRect(&g, RectF(left + 1.25f * z, footerTop + z / 16, footer.Width - 1.25f * z, footer.Height), count,
                       countFont.get(), countColour, 0, 1, false);
    }

    // A connector without a type record gets no icon. The centre, 1.375 z in, is the middle of the
    // 2.75 z column; positions are divided by z because Draw takes them in grid units along with
    // the zoom.
    if (const CConnectorType* type = connector.GetTypeRecord()) {
        const float centre = anchorLeft ? box.X + 1.375f * z : box.GetRight() - 1.375f * z;
        type->Draw(g, z, centre / z, (box.Y + box.Height / 2) / z, false);
    }
    // The area is replaced last, as the layout above still needed the full room.
    area = box;
    return contentRect;
}

Color CSchematicWnd::DrawValueReadout(Graphics& g, CConnectorBase& connector, float opacity, const PointF& anchor,
                                      RectF& area) const
{
    const float z = m_model.GetZoom();
    const std::unique_ptr<Font> font = ReadoutFont(z);
    // For a trigger connector the count is the value itself, so it becomes the main text and the
    // frame is told to leave out its footer.
    const bool trigger = connector.GetType() == ctTrigger;
    CString text;
    if (trigger)
        text.Format("%llu", static_cast<unsigned long long>(connector.GetTriggerCount()));
    else
        text = connector.GetValueText();
    // Leaves room for the icon column and both margins, 2.75 z + 0.66 z, with a little to spare.
    const float layout = area.Width - 4 * z;
    RectF size = MeasureText(&g, text, font.get(), layout);
    // Joined with the size of a sample text, an empty or very short value still gets a box of
    // readable size.
    RectF::Union(size, size, MeasureText(&g, "WgW", font.get(), layout));
    const Color box = BoxColourOf(connector, opacity);
    const RectF content =
        DrawReadoutFrame(g, connector, !trigger, anchor, SizeOf(size), area, box, Faded(0xDCFFFF00, opacity));
    DrawTextInRect(&g, content, text, font.get(), Faded(kWhite, opacity), 0, 0, true);
    return box;
}

Color CSchematicWnd::DrawColourReadout(Graphics& g, CConnectorBase& connector, float opacity, const PointF& anchor,
                                       RectF& area) const
{
    const float z = m_model.GetZoom();
    const Color box = BoxColourOf(connector, opacity);
    // Room for four text rows of 1.5 z, which make the 6 z of height, beside a swatch of the same
    // height.
    const RectF content =
        DrawReadoutFrame(g, connector, true, anchor, SizeF(14 * z, 6 * z), area, box, Faded(0xB4000000, opacity));
    CInst* owner = connector.GetOwner();
    // A connector without an owner is asked with trigger id 0, and one that gives no colour is
    // shown as black.
    const Color* given = connector.GetColor(owner ? owner->NewTriggerId() : 0);
    const Color value = given ? *given : Color(kBlack);

    const RectF swatch(content.X, content.Y, 4 * z, 6 * z);
    FillCheckerboard(g, swatch);
    const SolidBrush colour(value);
    g.FillRectangle(&colour, swatch);
    FrameSharp(g, swatch, z);

    const std::unique_ptr<Font> font = ReadoutFont(z);
    const struct {
        const char* name;
        BYTE level;
    } channels[] = {{"A", value.GetA()}, {"R", value.GetR()}, {"G", value.GetG()}, {"B", value.GetB()}};
    for (int row = 0; row < 4; ++row) {
        // Rows are 1.5 z apart: the fourth starts at 4.5 z and ends level with the swatch.
        const float y = content.Y + row * 1.5f * z;
        CString label, number, hex;
        label.Format("%s:", channels[row].name);
        number.Format("%d", channels[row].level);
        hex.Format("(0x%02X)", channels[row].level);
        DrawTextAt(&g, PointF(content.X + 5 * z, y), label, font.get(), Color(kBlack), 0, 0);
        DrawTextAt(&g, PointF(content.X + 9.5f * z, y), number, font.get(), Color(kBlack), 2, 0);
        DrawTextAt(&g, PointF(content.X + 14.125f * z, y), hex, font.get(), Color(0xFF505050), 2, 0);
    }
    return box;
}

Color CSchematicWnd::DrawBitmapReadout(Graphics& g, CConnectorBase& connector, float opacity, const PointF& anchor,
                                       RectF& area) const
{
    const float z = m_model.GetZoom();
    const Color box = BoxColourOf(connector, opacity);
    const Color countColour = Faded(0xB4000000, opacity);
    const std::unique_ptr<Font> font = ReadoutFont(z);
    CInst* owner = connector.GetOwner();
    Bitmap* bitmap = connector.GetBitmap(owner ? owner->NewTriggerId() : 0);
    const float imageWidth = bitmap ? static_cast<float>(bitmap->GetWidth()) : 0;
    const float imageHeight = bitmap ? static_cast<float>(bitmap->GetHeight()) : 0;
    // A missing picture and one without width or height are treated alike. This must come before
    // the scale, which divides by both sizes.
    if (!bitmap || imageWidth <= 0 || imageHeight <= 0) {
        const RectF content = DrawReadoutFrame(g, connector, true, anchor, SizeF(7 * z, 2 * z), area, box, countColour);
        DrawTextInRect(&g, content, "No Bitmap", font.get(), Color(0xA0000000), 1, 1, false);
        return box;
    }
    // Fitted into 15 z by 7 z, never larger than 8 image pixels per grid unit.
    const float scale = std::min({15 * z / imageWidth, 7 * z / imageHeight, z / 8});
    // With z 16, an image of 400 by 100 has the limits 240 / 400 = 0.6, 112 / 100 = 1.12 and 16 /
    // 8 = 2; the smallest wins and it is shown at 240 by 60.
    const float shownWidth = imageWidth * scale, shownHeight = imageHeight * scale;
    // The extra z of width leaves half a z on either side. Of the extra 2 z of height a quarter z
    // lies above the picture and the rest takes the caption.
    const RectF content = DrawReadoutFrame(g, connector, true, anchor, SizeF(shownWidth + z, shownHeight + 2 * z), area,
                                           box, countColour);
    // Whole pixels for the size, used alike by the checkerboard, the picture and the frame.
    const float w = std::round(shownWidth), h = std::round(shownHeight);
    const RectF image(content.X + (content.Width - w) / 2, content.Y + z / 4, w, h);
    FillCheckerboard(g, image);
    // Giving the source rectangle in pixels draws the whole image at the chosen size, whatever
    // resolution the bitmap claims.
    g.DrawImage(bitmap, image, 0, 0, imageWidth, imageHeight, UnitPixel);
    FrameSharp(g, image, z);
    CString caption;
    caption.Format("%d x %d px", static_cast<int>(imageWidth), static_cast<int>(imageHeight));
    DrawTextAt(&g, PointF(image.X + image.Width / 2, image.GetBottom()), caption, font.get(), Color(kBlack), 1, 0);
    return box;
}

// Splits a number into the two texts the scope prints in separate columns. From 0.01 up to but not
// including 10000 it is written plainly with exponent "+000"; otherwise in scientific form, so
// 12345.678 gives "1.23457" and "+004". Zero takes the second road and gives "0.00000" and "+000".
void CSchematicWnd::SplitScopeValue(double value, CString& mantissa, CString& exponent)
{
    const double magnitude = std::fabs(value);
    if (magnitude >= 0.01 && magnitude < 10000) {
        mantissa.Format("%.05f", value);
        exponent = "+000";
        return;
    }
    CString text;
    text.Format("%.05e", value);
    const int e = text.Find('e');
    // With no 'e' to split at, the whole text becomes the mantissa; DrawScope takes the empty
    // exponent as a sign to print none.
    if (e < 0) { // not a number, infinite
        mantissa = text;
        exponent = "";
        return;
    }
    mantissa = text.Left(e);
    // The sign stays in front, so the padding below goes in behind it: "+04" becomes "+004".
    exponent = text.Mid(e + 1);
    // Three exponent digits at least, as the readout's texts have them
    // whatever the C library prints.
    while (exponent.GetLength() < 4)
        exponent.Insert(1, '0');
}

namespace {

// The scope of either sample width; the window gives the zoom and the frame.
template <class T>
Color DrawScope(const CSchematicWnd& wnd, Graphics& g, CConnectorBase& connector, float opacity, const PointF& anchor,
                RectF& area, float z, int fourLaneType)
{
    const auto frame = [&](bool count, const PointF& at, const SizeF& size, RectF& room, const Color& box,
                           const Color& countColour) {
        return wnd.DrawReadoutFrame(g, connector, count, at, size, room, box, countColour);
    };
    const Color box = BoxColourOf(connector, opacity);
    const Color noCount(kBlack);
    std::array<T, kProbeLength * kLanes> samples{};
    std::array<T, kLanes> minimum{}, maximum{};
    const std::unique_ptr<Font> font = ReadoutFont(z);
    // Without samples the box is sized for one line of text instead of a plot.
    if (!ProbeOf(connector, samples.data(), minimum.data(), maximum.data())) {
        const RectF content = frame(false, anchor, SizeF(14 * z, 2 * z), area, box, noCount);
        DrawTextInRect(&g, content, "not processed", font.get(), Color(kNotProcessed), 1, 1, true);
        return box;
    }
    // The four-lane type differs between float and double connectors, so the caller passes its
    // own. Only the lanes counted here are read from the buffers.
    const int lanes = connector.GetType() == fourLaneType ? kLanes : 1;
    // Each text row takes about 1.5 z after a gap of z / 2: 2 z for one lane, 6.5 z for four.
    const float textRows = lanes == kLanes ? 6.5f * z : 2 * z;
    // One range spans the lanes in use, so their traces share a scale and can be compared by
    // height.
    double low = GuardBound(static_cast<double>(minimum[0])), high = GuardBound(static_cast<double>(maximum[0]));
    for (int lane = 1; lane < lanes; ++lane) {
        low = std::min(low, GuardBound(static_cast<double>(minimum[lane])));
        high = std::max(high, GuardBound(static_cast<double>(maximum[lane])));
    }
    // The clamp further down requires low not to exceed high, so reversed bounds are swapped.
    if (low > high)
        std::swap(low, high);
    const RectF content = frame(false, anchor, SizeF(14 * z, 8 * z + textRows), area, box, noCount);

    const float left = std::round(content.X), top = std::round(content.Y);
    // The edges are rounded, not the size, so both sides fall on whole pixels: X 10.4 with z 16
    // runs from 10 to 234.
    const RectF plot(left, top, std::round(content.X + 14 * z) - left, std::round(content.Y + 8 * z) - top);
    const SolidBrush ground(Color(0x50000000));
    g.FillRectangle(&ground, plot);
    const Pen axis(Color(0x32FFFFFF), z / 8);
    const bool anchorLeft = area.X > anchor.X;
    // The vertical axis stands on the side facing the connector.
    const float axisX = anchorLeft ? plot.X : plot.GetRight();
    g.DrawLine(&axis, axisX, plot.Y, axisX, plot.GetBottom() - z / 8);
    g.DrawLine(&axis, plot.X, plot.GetBottom(), plot.GetRight(), plot.GetBottom());

    // Leaves z / 4 free above and below, so a trace at either limit keeps clear of the plot's
    // edge.
    const float band = plot.Height - z / 2;
    for (int lane = 0; lane < lanes; ++lane) {
        std::array<PointF, kProbeLength> line;
        for (int j = 0; j < kProbeLength; ++j) {
            const double s = static_cast<double>(samples[static_cast<std::size_t>(lane * kProbeLength + j)]);
            // Where the sample lies in the range, from 0 to 1. A NaN is drawn at the bottom, since
            // clamp would let it through, and a range without height puts the line in the middle
            // instead of dividing by zero. With bounds -1 and 1, a sample of 0.5 gives 0.75.
            const double share =
                high > low ? (std::clamp(std::isnan(s) ? low : s, low, high) - low) / (high - low) : 0.5;
            // Window y grows downwards, hence 1 - share: 0.75 lies a quarter of the band below its
            // top.
            line[static_cast<std::size_t>(j)] =
                PointF(plot.X + z / 8 + static_cast<float>(j) * (plot.Width - z / 8) / kProbeLength,
                       plot.Y + z / 4 + static_cast<float>(1 - share) * band);
        }
        GraphicsPath path;
        path.AddLines(line.data(), kProbeLength);
        const Pen pen(Color(kLaneColours[lane]), z / 8);
        g.DrawPath(&pen, &path);
    }

    const float rowHeight = 1.5f * z - 0.5f;
    for (int lane = 0; lane < lanes; ++lane) {
        const float y = content.GetBottom() - textRows + z / 2 + static_cast<float>(lane) * rowHeight;
        CString mantissa, exponent;
        // The number shown is the lane's last sample, at index 255 for lane 0 and 511 for lane 1.
        // It isn't limited to the plotted range.
        CSchematicWnd::SplitScopeValue(
            static_cast<double>(samples[static_cast<std::size_t>(lane * kProbeLength + kProbeLength - 1)]), mantissa,
            exponent);
        // Mantissa and exponent have columns of their own, measured from the right edge, so the
        // rows of several lanes line up.
        DrawTextInRect(&g, RectF(content.X, y, content.Width - 4.1f * z, rowHeight), mantissa, font.get(),
                       Color(kLaneColours[lane]), 2, 1, false);
        if (!exponent.IsEmpty()) {
            // An exponent of zero says nothing about the size, so it is drawn fainter than the
            // others.
            const bool dim = exponent.GetLength() >= 3 && exponent.Right(3) == "000";
            DrawTextInRect(&g, RectF(content.GetRight() - 4.5f * z, y, 4.5f * z, rowHeight), "e" + exponent, font.get(),
                           Color(dim ? kDimExponent : kExponent), 0, 1, false);
        }
    }
    return box;
}

} // namespace

Color CSchematicWnd::DrawStreamScope(Graphics& g, CConnectorBase& connector, float opacity, const PointF& anchor,
                                     RectF& area) const
{
    // ctMono4 is the float type that gets four lanes; other types drawn through here get one.
    return DrawScope<float>(*this, g, connector, opacity, anchor, area, m_model.GetZoom(), ctMono4);
}

Color CSchematicWnd::DrawStreamScopeDouble(Graphics& g, CConnectorBase& connector, float opacity, const PointF& anchor,
                                           RectF& area) const
{
    return DrawScope<double>(*this, g, connector, opacity, anchor, area, m_model.GetZoom(), ctMono4Double);
}

Color CSchematicWnd::DrawBoolStreamReadout(Graphics& g, CConnectorBase& connector, float opacity, const PointF& anchor,
                                           RectF& area) const
{
    const float z = m_model.GetZoom();
    const Color box = BoxColourOf(connector, opacity);
    const RectF content = DrawReadoutFrame(g, connector, false, anchor, SizeF(11 * z, 2 * z), area, box, Color(kBlack));
    const std::unique_ptr<Font> font = ReadoutFont(z);
    // Sized for four lanes like the scope's buffer, though only the first lane is read.
    std::array<float, kProbeLength * kLanes> samples{};
    // Null for both bounds: this readout has no plot and needs no range.
    if (connector.GetProbeSamples(samples.data(), nullptr, nullptr)) {
        const float newest = samples[kProbeLength - 1];
        // Exactly zero, of either sign, reads as False; any other value, a NaN included, as True.
        DrawTextInRect(&g, content, newest == 0.0f ? "False" : "True", font.get(), Color(kWhite), 1, 1, false);
    } else {
        DrawTextInRect(&g, content, "not processed", font.get(), Color(kNotProcessed), 1, 1, true);
    }
    return box;
}
