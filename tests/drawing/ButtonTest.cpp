// The button shape: its state setters, the background's alphas by state
// (pixels against the compositing arithmetic and against a reference drawn
// by rsvg-convert, tests/drawing/reference/make_button_references.py), an
// unframed button that draws only its icon, and the new layout after the
// frame changes.

#include "DrawingTestSupport.h"

#include "drawing/Button.h"

#include <cmath>
#include <vector>

using namespace Gdiplus;

namespace {

constexpr ARGB kGrey = 0xFF808080;

// A button that counts its layouts and draws a black square as its icon.
class IconButton : public CGOButton {
public:
    using CGOButton::CGOButton;
    void SetRect(const RectF& rect) override
    {
        CGOButton::SetRect(rect);
        layouts.push_back(rect);
    }
    void DrawContent(Graphics* graphics, float zoom, const PointF* offset) override
    {
        ++contentDraws;
        const SolidBrush black(Color(0xFF000000));
        const RectF r = PixelRect(zoom, offset);
        graphics->FillRectangle(&black, RectF(r.X + r.Width / 2 - 1, r.Y + r.Height / 2 - 1, 2, 2));
    }
    std::vector<RectF> layouts;
    int contentDraws = 0;
};

void SetStates(CGOButton& button, bool hot, bool pressed, bool checked)
{
    button.SetHot(hot);
    button.SetPressed(pressed);
    button.SetChecked(checked);
}

int Red(ARGB pixel)
{
    return static_cast<int>((pixel >> 16) & 0xFF);
}

} // namespace

TEST(Button, SettersAnswerWhetherTheFlagChanged)
{
    CGOButton button(RectF(0, 0, 2, 2), true);
    EXPECT_EQ(button.GetColor().GetValue(), 0xFF000000u);
    EXPECT_EQ(button.GetSecondColor().GetValue(), 0x80808080u);
    EXPECT_FLOAT_EQ(button.GetShadowOffset(), 0.4f);
    EXPECT_TRUE(button.IsFramed());

    struct Flag {
        const char* name;
        bool (CGOButton::*set)(bool);
        bool (CGOButton::*get)() const;
        bool initial;
    };
    const Flag flags[] = {
        {"checked", &CGOButton::SetChecked, &CGOButton::IsChecked, false},
        {"pressed", &CGOButton::SetPressed, &CGOButton::IsPressed, false},
        {"hot", &CGOButton::SetHot, &CGOButton::IsHot, false},
        {"disabled", &CGOButton::SetDisabled, &CGOButton::IsDisabled, false},
        {"framed", &CGOButton::SetFramed, &CGOButton::IsFramed, true},
    };
    for (const Flag& f : flags) {
        EXPECT_EQ((button.*f.get)(), f.initial) << f.name;
        EXPECT_FALSE((button.*f.set)(f.initial)) << f.name;
        EXPECT_TRUE((button.*f.set)(!f.initial)) << f.name;
        EXPECT_EQ((button.*f.get)(), !f.initial) << f.name;
        EXPECT_FALSE((button.*f.set)(!f.initial)) << f.name;
    }
}

TEST(Button, BackgroundAlphasFollowTheStates)
{
    // A button 40 pixels high outlines with a 2-pixel pen centred on its
    // edge: the column left of the rectangle is outline over the grey, the
    // middle is fill over the grey. White at alpha a over 128 gives
    // 128 + 127 a / 255; black at alpha b gives 128 (1 - b / 255).
    const struct {
        bool hot, pressed, checked;
        int fill, outline;
    } cases[] = {
        {false, false, false, 0, 0}, {true, false, false, 20, 10},  {false, true, false, 100, 40},
        {true, true, false, 120, 50}, {false, false, true, 40, 20}, {true, false, true, 60, 30},
        {false, true, true, 140, 60}, {true, true, true, 160, 70},
    };
    for (const auto& c : cases) {
        TestCanvas canvas(60, 60, kGrey);
        canvas.graphics.SetSmoothingMode(SmoothingModeAntiAlias);
        CGOButton button(RectF(2, 2, 10, 10), true);
        SetStates(button, c.hot, c.pressed, c.checked);
        button.Paint(&canvas.graphics, 4, nullptr);
        const double inside = 128 + 127.0 * c.fill / 255, edge = 128 * (1 - c.outline / 255.0);
        EXPECT_NEAR(Red(canvas.Pixel(28, 28)), inside, 1) << c.hot << c.pressed << c.checked;
        EXPECT_NEAR(Red(canvas.Pixel(7, 28)), edge, 1) << c.hot << c.pressed << c.checked;
        EXPECT_NEAR(Red(canvas.Pixel(28, 7)), edge, 1) << c.hot << c.pressed << c.checked;
        EXPECT_EQ(canvas.Pixel(5, 28), kGrey); // outside the pen
    }
}

TEST(Button, BackgroundsMatchTheReference)
{
    TestCanvas canvas(392, 88, kGrey);
    canvas.graphics.SetSmoothingMode(SmoothingModeAntiAlias);
    const PointF offset(1, 0);
    for (int i = 0; i < 8; ++i) {
        CGOButton button(RectF(1 + 12.0f * i, 1, 10, 5), true);
        SetStates(button, i & 1, i & 2, i & 4);
        button.Paint(&canvas.graphics, 4, &offset);
    }
    CGOButton big(RectF(0, 8, 20, 12), true); // 48 pixels high: a 2.4-pixel pen
    SetStates(big, true, true, true);
    big.Paint(&canvas.graphics, 4, &offset);
    EXPECT_TRUE(MatchesReference(canvas.bitmap, "button-states.png", 3, 0));
}

TEST(Button, UnframedButtonDrawsOnlyItsContent)
{
    IconButton button(RectF(1, 1, 10, 10), true);
    SetStates(button, true, true, true);
    button.SetFramed(false);
    TestCanvas canvas(60, 60, kGrey);
    button.Paint(&canvas.graphics, 4, nullptr);
    EXPECT_EQ(button.contentDraws, 1);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            if (x < 23 || x > 26 || y < 23 || y > 26) {
                ASSERT_EQ(canvas.Pixel(x, y), kGrey) << x << "," << y;
            }
    EXPECT_EQ(canvas.Pixel(24, 24), 0xFF000000u); // the icon at the middle
}

TEST(Button, ChangingTheFrameLaysTheButtonOutAgain)
{
    IconButton button(RectF(1, 2, 3, 4), true);
    EXPECT_FALSE(button.SetFramed(true));
    EXPECT_TRUE(button.layouts.empty());
    EXPECT_TRUE(button.SetFramed(false));
    ASSERT_EQ(button.layouts.size(), 1u);
    EXPECT_TRUE(button.layouts[0].Equals(RectF(1, 2, 3, 4)));
    EXPECT_TRUE(button.SetFramed(true));
    EXPECT_EQ(button.layouts.size(), 2u);
}
