// The spinner of the Float and Int edit boxes as drawn, pixel by pixel,
// against its geometry worked out by hand (anti-aliased, so a pixel takes
// the share of a shape that covers it). The Int symbol is 14 grid units
// wide, so its edit is 10 wide and the spinner is the box (10, 0, 1, 2)
// beside the edit area (1, 0, 10, 2). Drawn at grid point (1, 1):
//   zoom 8: box x 88..96, y 8..24, frame and centre line 1 pixel wide; the
//     fill from 231 at the top to 128 at the bottom, 231 - 103 (y - 8) / 16;
//     the centre line x = 92 from y 11.2 to 20.8; the upper arrow (pen 2.4)
//     from y 11.2 to 9.6, its head a triangle with the tip at 7.2 and a
//     base 4.8 wide at 12.0, the lit copy one pixel to the left; the lower
//     arrow from 20.8 to 22.4, base at 20.0, tip at 24.8.
//   zoom 5: box x 55..60, y 5..15; the line 0.625 wide at x = 57.5 from
//     6 to 14; no arrows.

#include "../adaptive/AdaptiveFixture.h"
#include "components/data/ports/InstAllEdit.h"
#include "model/ViewMouseEvent.h"
#include "platform/Gdiplus.h"

namespace {

using namespace qmtest;
using Gdiplus::Color;

struct Rgb {
    int r, g, b;
};

class EditSpinnerDrawingTest : public AdaptiveFixture {
protected:
    // The edit drawn at grid point (1, 1) on white.
    void Draw(CInstAllEdit& edit, float zoom)
    {
        graphics.Clear(Color(255, 255, 255, 255));
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        edit.DrawAt(graphics, PointF(1.0f, 1.0f), zoom, 0);
    }
    Rgb At(int x, int y)
    {
        Color c;
        bitmap.GetPixel(x, y, &c);
        return {c.GetR(), c.GetG(), c.GetB()};
    }
    static void ExpectGrey(const Rgb& c, double level, double tolerance, const char* where)
    {
        EXPECT_NEAR(c.r, level, tolerance) << where;
        EXPECT_NEAR(c.g, level, tolerance) << where;
        EXPECT_NEAR(c.b, level, tolerance) << where;
    }

    Gdiplus::Bitmap bitmap{120, 32, Gdiplus::PixelFormat32bppARGB};
    Gdiplus::Graphics graphics{&bitmap};
};

TEST_F(EditSpinnerDrawingTest, GradientLineAndArrowsAtZoomEight)
{
    auto* edit = Add<CInstAllEdit>(CInstAllEdit::kIntEdit);
    ASSERT_FLOAT_EQ(edit->GetEditWidth(), 10.0f);
    Draw(*edit, 8.0f);
    // The fill at pixel centres 12.5 and 19.5.
    ExpectGrey(At(90, 12), 202, 6, "upper fill");
    ExpectGrey(At(90, 19), 157, 6, "lower fill");
    // The centre line at row 16 (fill 176.3) covers half of columns 91 and
    // 92: together they lose 176.3 - 64 of their red.
    EXPECT_NEAR(2 * 176.3 - At(91, 16).r - At(92, 16).r, 112.3, 16) << "centre line";
    ExpectGrey(At(94, 16), 176, 6, "beside the line");
    // The frame covers half of column 87 (white edit area) at x = 88.
    ExpectGrey(At(87, 16), 191, 12, "frame");
    // Arrowheads beside the line, near their base: dark grey.
    ExpectGrey(At(93, 11), 64, 14, "upper arrowhead");
    ExpectGrey(At(93, 20), 64, 14, "lower arrowhead");
    // Their lit copies on the left, white above and (225, 225, 225) below,
    // where the fill alone would be 208 and 150: column 89 lies almost
    // wholly in a lit head, and about 0.16 of it in the dark head drawn
    // over it.
    ExpectGrey(At(89, 11), 255 * 0.84 + 64 * 0.16, 10, "upper lit edge");
    ExpectGrey(At(89, 20), 225 * 0.84 + 64 * 0.16, 10, "lower lit edge");
}

TEST_F(EditSpinnerDrawingTest, DraggingTurnsTheMarksBlue)
{
    auto* edit = Add<CInstAllEdit>(CInstAllEdit::kFloatEdit);
    CViewMouseEvent press;
    press.m_kind = CViewMouseEvent::leftPressed;
    press.m_point = PointF(edit->GetX() + edit->GetSpinnerBox().X + 0.5f, edit->GetY() + 0.5f);
    edit->OnItemClick(press);
    ASSERT_TRUE(edit->IsDragging());
    Draw(*edit, 8.0f);
    // (64, 128, 230) over the fill: red darkens, blue brightens.
    EXPECT_NEAR(2 * 176.3 - At(91, 16).r - At(92, 16).r, 112.3, 16) << "centre line red";
    EXPECT_NEAR(At(91, 16).b + At(92, 16).b - 2 * 176.3, 230 - 176.3, 16) << "centre line blue";
    const Rgb arrow = At(93, 11);
    EXPECT_NEAR(arrow.r, 64, 14);
    EXPECT_NEAR(arrow.g, 128, 14);
    EXPECT_NEAR(arrow.b, 230, 14);
}

TEST_F(EditSpinnerDrawingTest, SmallZoomsDrawNoArrowsAndStringsNoSpinner)
{
    auto* edit = Add<CInstAllEdit>(CInstAllEdit::kIntEdit);
    Draw(*edit, 5.0f);
    // Row 10 (fill 174.4): the line covers 0.625 of column 57.
    EXPECT_NEAR(At(57, 10).r, 174.4 - 0.625 * (174.4 - 64), 12) << "centre line";
    // Where arrows of the larger zooms' proportions would lie: only fill.
    ExpectGrey(At(56, 6), 216, 8, "left of the line's end");
    ExpectGrey(At(58, 6), 216, 8, "right of the line's end");

    auto* text = Add<CInstAllEdit>(CInstAllEdit::kStringEdit);
    Draw(*text, 8.0f);
    ExpectGrey(At(90, 12), 255, 0, "the edit area stays white");
    // Without a spinner the edit area's hit (item 1) ends at its width.
    ASSERT_NE(text->HitTestItem(PointF(10.5f, 1.0f)), nullptr);
    EXPECT_EQ(text->HitTestItem(PointF(10.5f, 1.0f))->m_item, 1);
    EXPECT_EQ(text->HitTestItem(PointF(11.5f, 1.0f)), nullptr);
    ASSERT_NE(edit->HitTestItem(PointF(10.5f, 1.0f)), nullptr);
    EXPECT_EQ(edit->HitTestItem(PointF(10.5f, 1.0f))->m_item, 0);
    ASSERT_NE(edit->HitTestItem(PointF(9.5f, 1.0f)), nullptr);
    EXPECT_EQ(edit->HitTestItem(PointF(9.5f, 1.0f))->m_item, 1);
}

} // namespace
