// The readouts of connector values: the box's size and side for its
// content, the footer with the trigger count, the fitting of pictures, the
// scope's plot and the texts of its values.

#include "EditorFixture.h"

#include "drawing/DrawText.h"
#include "drawing/UiFont.h"

#include <cmath>
#include <limits>
#include <memory>

using namespace Gdiplus;

namespace qmtest {
namespace {

// A bitmap to draw into, filled with a colour, and its pixels.
struct Canvas {
    Canvas(int width, int height, Color background) : bitmap(width, height), graphics(&bitmap)
    {
        graphics.Clear(background);
    }
    ARGB Pixel(int x, int y) const
    {
        Color c;
        bitmap.GetPixel(x, y, &c);
        return c.GetValue();
    }
    // Must stay declared before graphics: members are built in declaration order, and graphics is
    // constructed on this bitmap. Destruction runs in reverse, so the bitmap also outlives it.
    Bitmap bitmap;
    Graphics graphics;
};

// An output whose probe, picture and value the test sets.
class CProbedOut : public CConnectorOut {
public:
    using CConnectorOut::CConnectorOut;

    bool GetProbeSamples(float* samples, float* minimum, float* maximum) override
    {
        // Until probed is set nothing is written, so the caller's buffers keep their old contents;
        // the unprobed ctMono4 row of the scope test depends on this answer.
        if (!probed)
            return false;
        // Needs room for 1024 samples, four lanes of 256 one after another; each is narrowed from
        // the stored double.
        for (int i = 0; i < 1024; ++i)
            samples[i] = static_cast<float>(lanes[static_cast<std::size_t>(i)]);
        Summaries(minimum, maximum);
        return true;
    }
    bool GetProbeSamplesDouble(double* samples, double* minimum, double* maximum) override
    {
        if (!probed)
            return false;
        std::copy(lanes.begin(), lanes.end(), samples);
        Summaries(minimum, maximum);
        return true;
    }
    // Null until a test sets picture, and the same bitmap for any id. The output keeps ownership,
    // so the pointer is good only as long as the output and its picture.
    Bitmap* GetBitmap(int /*id*/) override { return picture.get(); }

    // Every sample of every lane.
    void Fill(double value)
    {
        probed = true;
        lanes.fill(value);
    }

    bool probed = false;
    // Lane n starts at n * 256, so lane 2 is samples 512 to 767. Both probe methods read this one
    // array.
    std::array<double, 1024> lanes{};
    std::unique_ptr<Bitmap> picture;

private:
    template <class T>
    void Summaries(T* minimum, T* maximum) const
    {
        for (int lane = 0; lane < 4; ++lane) {
            const auto first = lanes.begin() + lane * 256;
            // Either summary pointer may be null and is then skipped; otherwise it must have room
            // for four values, one per lane.
            if (minimum)
                minimum[lane] = static_cast<T>(*std::min_element(first, first + 256));
            if (maximum)
                maximum[lane] = static_cast<T>(*std::max_element(first, first + 256));
        }
    }
};

class SchematicWndReadoutsTest : public EditorTest {
protected:
    static constexpr float z = 8;
    // At zoom 8 the margin is 2.64 pixels and the icon column 22, so a box is 27.28 pixels wider
    // than its content.
    static constexpr float m = 0.33f * z;
    static constexpr float iconColumn = 2.75f * z;

    // The expected sizes are computed from z, so the window has to draw at the same zoom.
    SchematicWndReadoutsTest() { root->SetZoom(z); }

    std::unique_ptr<CProbedOut> Output(int type)
    {
        auto out = std::make_unique<CProbedOut>(owner, 0, 0, 0);
        out->SetType(type);
        return out;
    }

    // The footer's size for a count: its text and the glyph's room.
    SizeF Footer(const char* count, float areaWidth)
    {
        const std::unique_ptr<Font> font(CreateUiFont(27, 1.125f * z));
        // The layout width is what the box leaves for the text: 400 - 22 - 5.28 - 10 = 362.72 for
        // the whole room. The glyph's 10 pixels are taken off here and added back to the result.
        const RectF r = MeasureText(&canvas.graphics, count, font.get(), areaWidth - iconColumn - 2 * m - 1.25f * z);
        return SizeF(r.Width + 1.25f * z, r.Height);
    }
    RectF Text(const char* text, float layout)
    {
        const std::unique_ptr<Font> font(CreateUiFont(26, 1.375f * z));
        return MeasureText(&canvas.graphics, text, font.get(), layout);
    }

    CInst* owner = AddPart(10, 10);
    Canvas canvas{600, 400, Color(0xFF404040)};
    // Spans x 100 to 500 and y 50 to 350, inside the canvas. The anchors at x = 90 and x = 510 lie
    // 10 pixels outside it, one on each side.
    const RectF room{100, 50, 400, 300};
};

TEST_F(SchematicWndReadoutsTest, TheBoxSitsAwayFromTheAnchorSizedForItsContent)
{
    auto out = Output(ctFloat);
    // The outputs here are never triggered, so the footer shows a count of 0.
    const SizeF footer = Footer("0", room.Width);
    const struct {
        const char* what;
        PointF anchor;
        bool showCount;
        SizeF content;
        RectF box;
    } rows[] = {
        // Anchor left of the area: the box at the area's left, centred on its height.
        {"left, no count",
         {90, 200},
         false,
         {40, 30},
         {100, 200 - (30 + 2 * m) / 2, 2 * m + 40 + iconColumn, 30 + 2 * m}},
        {"right, no count",
         {510, 200},
         false,
         {40, 30},
         {500 - (2 * m + 40 + iconColumn), 200 - (30 + 2 * m) / 2, 2 * m + 40 + iconColumn, 30 + 2 * m}},
        // Never lower than 3 z; never beyond the area.
        {"small", {90, 200}, false, {4, 4}, {100, 200 - 12, 2 * m + 4 + iconColumn, 3 * z}},
        {"large", {90, 200}, false, {900, 900}, room},
        {"with the count",
         {90, 200},
         true,
         {40, 30},
         {100, 200 - (30 + footer.Height + 4 * m) / 2, 2 * m + 40 + iconColumn, 30 + footer.Height + 4 * m}},
    };
    for (const auto& row : rows) {
        // The call takes the free room in area and leaves the box there, so each row needs a new
        // copy. The first row gives a box 67.28 by 35.28 at (100, 182.36).
        RectF area = room;
        const RectF content = window.DrawReadoutFrame(canvas.graphics, *out, row.showCount, row.anchor, row.content,
                                                      area, Color(0xFF0000FF), Color(0xFFFFFF00));
        EXPECT_NEAR(area.X, row.box.X, 1e-3) << row.what;
        EXPECT_NEAR(area.Y, row.box.Y, 1e-3) << row.what;
        EXPECT_NEAR(area.Width, row.box.Width, 1e-3) << row.what;
        EXPECT_NEAR(area.Height, row.box.Height, 1e-3) << row.what;
        // The content keeps within the inner rectangle, beside the icon column.
        const bool anchorLeft = row.anchor.X < room.X;
        // The icon column lies on the anchor's side. In the first row the content must start at
        // 100 + 2.64 + 22 = 124.64 or later and end by 164.64, exactly its 40 pixels.
        EXPECT_GE(content.X, area.X + m + (anchorLeft ? iconColumn : 0) - 1e-3) << row.what;
        EXPECT_LE(content.GetRight(), area.GetRight() - m - (anchorLeft ? 0 : iconColumn) + 1e-3) << row.what;
        EXPECT_GE(content.Y, area.Y + m - 1e-3) << row.what;
    }
}

TEST_F(SchematicWndReadoutsTest, ValueTextsAreAtLeastAsLargeAsWgWAndTriggersShowNoFooter)
{
    const RectF wgw = Text("WgW", room.Width - 4 * z);
    const SizeF footer = Footer("0", room.Width);
    auto value = Output(ctFloat);
    RectF area = room;
    window.DrawValueReadout(canvas.graphics, *value, 1.0f, PointF(90, 200), area);
    EXPECT_NEAR(area.Width, 2 * m + std::max(wgw.Width, footer.Width) + iconColumn, 1e-3) << "0 is narrower than WgW";
    // Four margins with a footer, two without, as the trigger's height below shows.
    EXPECT_NEAR(area.Height, wgw.Height + footer.Height + 4 * m, 1e-3);

    auto trigger = Output(ctTrigger);
    // A trigger's count is its content, so five digits are built up by real triggers to compare
    // with the width of WgW.
    for (int i = 0; i < 12345; ++i)
        trigger->Trigger(0);
    const RectF count = Text("12345", room.Width - 4 * z);
    // The previous call shrank area to its own box; without the reset the trigger would be laid
    // out inside that.
    area = room;
    window.DrawValueReadout(canvas.graphics, *trigger, 1.0f, PointF(90, 200), area);
    EXPECT_NEAR(area.Width, 2 * m + std::max(wgw.Width, count.Width) + iconColumn, 1e-3);
    EXPECT_NEAR(area.Height, std::max(std::max(wgw.Height, count.Height) + 2 * m, 3 * z), 1e-3) << "no footer";
}

TEST_F(SchematicWndReadoutsTest, PicturesFitFifteenBySevenAtMostEightPixelsAGridUnit)
{
    const SizeF footer = Footer("0", room.Width);
    const struct {
        int width, height;
        float shownWidth, shownHeight;
    } rows[] = {
        {1000, 20, 15 * z, 20 * 15 * z / 1000}, // fits the width
        {20, 1000, 20 * 7 * z / 1000, 7 * z},   // fits the height
        {16, 16, 16 * z / 8, 16 * z / 8},       // at most 8 image pixels a grid unit, not enlarged
    };
    for (const auto& row : rows) {
        auto out = Output(ctBitmap);
        out->picture = std::make_unique<Bitmap>(row.width, row.height);
        RectF area = room;
        window.DrawBitmapReadout(canvas.graphics, *out, 1.0f, PointF(90, 200), area);
        // The 20 by 1000 picture is shown 1.12 wide, 9.12 with the added z. The footer has 10 for
        // its glyph alone, so there the footer sets the width.
        EXPECT_NEAR(area.Width, 2 * m + std::max(row.shownWidth + z, footer.Width) + iconColumn, 1e-3) << row.width;
        EXPECT_NEAR(area.Height, row.shownHeight + 2 * z + footer.Height + 4 * m, 1e-3) << row.width;
    }
    auto none = Output(ctBitmap);
    RectF area = room;
    window.DrawBitmapReadout(canvas.graphics, *none, 1.0f, PointF(90, 200), area);
    // Without a picture the content is 7 z = 56 wide, which makes a box of 83.28.
    EXPECT_NEAR(area.Width, 2 * m + 7 * z + iconColumn, 1e-3) << "No Bitmap";
}

TEST_F(SchematicWndReadoutsTest, ScopesHaveARowPerLaneAndWaitForTheProbe)
{
    // The plot takes 8 z. One lane adds 2 z below it and four add 6.5 z, so each further lane
    // costs 1.5 z.
    const struct {
        int type;
        bool probed;
        bool doubleSamples;
        SizeF content;
    } rows[] = {
        {ctMono, true, false, {14 * z, 8 * z + 2 * z}},
        {ctMono4, true, false, {14 * z, 8 * z + 6.5f * z}},
        {ctMono4Double, true, true, {14 * z, 8 * z + 6.5f * z}},
        {ctMonoDouble, true, true, {14 * z, 8 * z + 2 * z}},
        {ctMono4, false, false, {14 * z, 2 * z}}, // "not processed"
        {ctMonoBoolean, true, false, {11 * z, 2 * z}},
    };
    for (const auto& row : rows) {
        auto out = Output(row.type);
        // A row that skips Fill leaves the output unprobed, since a new one starts that way.
        if (row.probed)
            out->Fill(0.25);
        RectF area = room;
        if (row.type == ctMonoBoolean)
            window.DrawBoolStreamReadout(canvas.graphics, *out, 1.0f, PointF(90, 200), area);
        else if (row.doubleSamples)
            window.DrawStreamScopeDouble(canvas.graphics, *out, 1.0f, PointF(90, 200), area);
        else
            window.DrawStreamScope(canvas.graphics, *out, 1.0f, PointF(90, 200), area);
        EXPECT_NEAR(area.Width, 2 * m + row.content.Width + iconColumn, 1e-3) << row.type;
        // Scopes have no footer, hence two margins. Mono gives 80 + 5.28 = 85.28; content of 2 z
        // gives 21.28 and is raised to the 3 z minimum of 24.
        EXPECT_NEAR(area.Height, std::max(row.content.Height + 2 * m, 3 * z), 1e-3) << row.type;
    }
}

TEST_F(SchematicWndReadoutsTest, AConstantStreamIsAFlatLineAtMidHeight)
{
    auto out = Output(ctMono);
    // Minimum and maximum are equal in every lane, so the value range has no height to scale by.
    out->Fill(0.5);
    Canvas plotCanvas(600, 400, Color(0xFF000000));
    RectF area = room;
    window.DrawStreamScope(plotCanvas.graphics, *out, 1.0f, PointF(90, 200), area);
    // The plot: the content's top 14 z by 8 z, rounded; the line lies at
    // its top + z/4 + half of (height - z/2).
    const float contentX = area.X + m + iconColumn, contentY = area.Y + m;
    // With a box 85.28 high centred on y = 200, the plot runs from y = 160 to 224 and starts at x
    // = 125. The line is then due at 160 + 2 + 30 = 192.
    const int left = static_cast<int>(std::round(contentX)), top = static_cast<int>(std::round(contentY));
    const int bottom = static_cast<int>(std::round(contentY + 8 * z));
    const float lineY = static_cast<float>(top) + z / 4 + (static_cast<float>(bottom - top) - z / 2) / 2;
    int bright = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left + 2; x < left + static_cast<int>(14 * z) - 2; ++x) {
            const Color p(plotCanvas.Pixel(x, y));
            // All three channels must be high, so coloured pixels are not counted as part of the
            // line.
            if (p.GetR() > 200 && p.GetG() > 200 && p.GetB() > 200) {
                ++bright;
                // Measured from the pixel's centre: rows 191 and 192 are half a pixel off and
                // pass, 190 and 193 are 1.5 off and fail.
                EXPECT_LE(std::fabs(static_cast<float>(y) + 0.5f - lineY), 1.0f) << x << ", " << y;
            }
        }
    // The scan covers 108 columns, so a line one pixel thick must be nearly unbroken. This also
    // fails an empty plot, for which the loop checks nothing.
    EXPECT_GT(bright, 100) << "the line runs across the plot";
}

// The rows sit close to both limits: 0.01 and 9999.5 stay plain, 0.009 and 25000 do not. Zero
// stays plain although it is below 0.01, and the sign plays no part in the choice.
TEST(SchematicWndScopeValueTest, SmallAndLargeValuesGoToExponentForm)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double value;
        const char* mantissa;
        const char* exponent;
    } rows[] = {
        {0.5, "0.50000", "+000"},    {123456, "1.23456", "+005"}, {0.009, "9.00000", "-003"},
        {25000, "2.50000", "+004"},  {0.01, "0.01000", "+000"},   {9999.5, "9999.50000", "+000"},
        {-0.5, "-0.50000", "+000"},  {0, "0.00000", "+000"},      {1e-300, "1.00000", "-300"},
        {-2e10, "-2.00000", "+010"},
    };
    for (const auto& row : rows) {
        CString mantissa, exponent;
        CSchematicWnd::SplitScopeValue(row.value, mantissa, exponent);
        EXPECT_STREQ(mantissa.GetString(), row.mantissa) << row.value;
        EXPECT_STREQ(exponent.GetString(), row.exponent) << row.value;
    }
    CString mantissa, exponent;
    // NaN compares false with any limit, so it cannot be sorted by size like the rows above. The
    // mantissa's text is left open and appears only in the failure message.
    CSchematicWnd::SplitScopeValue(nan, mantissa, exponent);
    EXPECT_TRUE(exponent.IsEmpty()) << "no exponent for " << mantissa.GetString();
}

} // namespace
} // namespace qmtest
