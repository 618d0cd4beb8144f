// The module-connector editor's buttons: where each puts its icon inside
// its rectangle, framed and not, the icons' colours by state, and the
// connector button's picture of its type's icon.

#include "../../drawing/DrawingTestSupport.h"

#include "editor/connectors/IOModifierShapes.h"
#include "model/ConnectorType.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Gdiplus;

namespace qmtest {
namespace {

bool SameRect(const RectF& a, const RectF& b)
{
    return a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height;
}

::testing::AssertionResult IconAt(const CGraphicsObj& icon, const RectF& expected)
{
    const RectF r = icon.GetRect();
    if (SameRect(r, expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "icon at (" << r.X << ", " << r.Y << ", " << r.Width << ", " << r.Height
                                         << ")";
}

TEST(IOModifierShapesTest, CommandIconsFillTheirShareOfTheButton)
{
    // Square icons: the shorter side, inside a frame 0.6 (add) or 0.5
    // (remove) of it less the inset (1) on both sides. Rename and move
    // icons are 0.75 and 0.9 as wide as high.
    const RectF button(0, 0, 20, 20);
    CGOIOModifierAddBtn add(button, true);
    CGOIOModifierRemoveBtn remove(button, true);
    CGOIOModifierRenameBtn rename(button, true);
    CGOIOModifierMoveUpBtn up(button, true);
    EXPECT_TRUE(IconAt(add.GetIcon(), RectF(5, 5, 10, 10)));
    EXPECT_TRUE(IconAt(remove.GetIcon(), RectF(6, 6, 8, 8)));
    // min(20, 15) * 0.6 - 2 = 7 wide, 7 / 0.75 = 9.33 high.
    EXPECT_TRUE(IconAt(rename.GetIcon(), RectF(7, 5, 7, 9)));
    // min(20, 18) * 0.6 - 2 = 8.8 wide, 8.8 / 0.9 = 9.78 high.
    EXPECT_TRUE(IconAt(up.GetIcon(), RectF(6, 5, 9, 10)));

    add.SetFramed(false);
    EXPECT_TRUE(IconAt(add.GetIcon(), RectF(0, 0, 20, 20))) << "unframed: the whole square";
    rename.SetFramed(false);
    EXPECT_TRUE(IconAt(rename.GetIcon(), RectF(3, 0, 15, 20)));
    remove.SetRect(RectF(10, 30, 20, 20));
    EXPECT_TRUE(IconAt(remove.GetIcon(), RectF(16, 36, 8, 8))) << "moved with the button";

    CGOIOModifierConnectorBtn type(RectF(4, 4, 22, 22), true, 2);
    EXPECT_TRUE(IconAt(type.GetIcon(), RectF(5, 5, 20, 20))) << "the rectangle less the inset";
}

// The darkest channel value of the pixels that differ from white, and
// their bounding box.
struct Ink {
    int darkest = 255;
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

Ink InkOf(const TestCanvas& canvas, int width, int height)
{
    Ink ink;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const ARGB p = canvas.Pixel(x, y);
            if (p == 0xFFFFFFFF)
                continue;
            ink.darkest = std::min(ink.darkest, static_cast<int>(p & 0xFF));
            ink.left = std::min(ink.left, x);
            ink.top = std::min(ink.top, y);
            ink.right = std::max(ink.right, x);
            ink.bottom = std::max(ink.bottom, y);
        }
    return ink;
}

TEST(IOModifierShapesTest, TheAddIconIsAGreyPlusDarkerWhileHot)
{
    // An unframed button draws no background: only the plus, within its
    // square (5..15 at (0, 0)) and half a pen beyond.
    const auto draw = [](bool hot) {
        TestCanvas canvas(40, 40);
        CGOIOModifierAddBtn add(RectF(10, 10, 20, 20), true);
        add.SetHot(hot);
        add.DrawContent(&canvas.graphics, 1.0f, nullptr);
        return InkOf(canvas, 40, 40);
    };
    const Ink cold = draw(false), hot = draw(true);
    EXPECT_GE(cold.left, 14);
    EXPECT_GE(cold.top, 14);
    EXPECT_LE(cold.right, 25);
    EXPECT_LE(cold.bottom, 25);
    EXPECT_LT(cold.left, 16) << "the plus reaches across the square";
    EXPECT_GT(cold.right, 23);
    // Grey 150 at best where the pen covers a pixel fully, 110 when hot.
    EXPECT_GE(cold.darkest, 150);
    EXPECT_LT(cold.darkest, 220);
    EXPECT_GE(hot.darkest, 110);
    EXPECT_LT(hot.darkest, cold.darkest);
}

TEST(IOModifierShapesTest, ADisabledMoveButtonDrawsItsTriangleAtAlpha150)
{
    // Drawn on a transparent canvas, the inside of the triangle is the
    // fill: grey 225, alpha 255 or, disabled, 150.
    const auto centre = [](bool disabled) {
        TestCanvas canvas(20, 20, Color(0, 0, 0, 0));
        CGOIOModifierMoveDownBtn down(RectF(0, 0, 20, 20), true);
        down.SetDisabled(disabled);
        down.DrawContent(&canvas.graphics, 1.0f, nullptr);
        // The icon is (6, 5, 9, 10) pointing down: its base along y 5.
        return Color(canvas.Pixel(10, 8));
    };
    const Color enabled = centre(false), disabled = centre(true);
    EXPECT_EQ(enabled.GetA(), 255);
    EXPECT_NEAR(enabled.GetR(), 225, 1);
    EXPECT_NEAR(disabled.GetA(), 150, 1);
    EXPECT_NEAR(disabled.GetR(), 225, 2);
}

TEST(IOModifierShapesTest, AConnectorButtonDrawsItsTypeFromAPictureOfItsSize)
{
    CGOIOModifierConnectorBtn button(RectF(0, 0, 22, 22), true, 2);
    TestCanvas canvas(40, 40);
    button.Draw(&canvas.graphics, 1.0f, nullptr);
    ASSERT_NE(button.GetIcon().GetPicture(), nullptr);
    EXPECT_EQ(button.GetIcon().GetPicture()->GetWidth(), 20u);
    EXPECT_EQ(InkOf(canvas, 40, 40).right >= 0, true) << "the Float icon shows";
    button.SetRect(RectF(0, 0, 32, 32));
    button.Draw(&canvas.graphics, 1.0f, nullptr);
    EXPECT_EQ(button.GetIcon().GetPicture()->GetWidth(), 30u) << "remade at the new size";
    EXPECT_EQ(button.GetIcon().GetPicture()->GetHeight(), 30u);

    // A type id without a record draws the button's background alone.
    int missing = -1;
    for (unsigned id = 0; id < 52 && missing < 0; ++id)
        if (!GetConnectorType(id))
            missing = static_cast<int>(id);
    ASSERT_GE(missing, 0);
    TestCanvas withType(40, 40), plain(40, 40);
    CGOIOModifierConnectorBtn empty(RectF(4, 4, 22, 22), true, missing);
    CGOButton bare(RectF(4, 4, 22, 22), true);
    empty.SetHot(true);
    bare.SetHot(true);
    empty.Draw(&withType.graphics, 1.0f, nullptr);
    bare.Draw(&plain.graphics, 1.0f, nullptr);
    EXPECT_EQ(empty.GetIcon().GetPicture(), nullptr);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(withType.Pixel(x, y), plain.Pixel(x, y)) << x << ", " << y;
}

TEST(IOModifierShapesTest, AConnectorButtonFadesItsIconByState)
{
    const struct {
        bool disabled, checked, hot;
        float opacity, grey;
    } rows[] = {
        {false, false, false, 0.7f, 0.33f}, {false, false, true, 0.9f, 0.0f},  {false, true, false, 0.75f, 0.0f},
        {false, true, true, 1.0f, 0.0f},    {true, false, false, 0.3f, 0.33f}, {true, true, true, 0.3f, 0.33f},
    };
    TestCanvas canvas(30, 30);
    for (const auto& row : rows) {
        CGOIOModifierConnectorBtn button(RectF(0, 0, 22, 22), true, 3);
        button.SetDisabled(row.disabled);
        button.SetChecked(row.checked);
        button.SetHot(row.hot);
        button.DrawContent(&canvas.graphics, 1.0f, nullptr);
        EXPECT_FLOAT_EQ(button.GetIcon().GetOpacity(), row.opacity) << row.disabled << row.checked << row.hot;
        EXPECT_FLOAT_EQ(button.GetIcon().GetGrey(), row.grey) << row.disabled << row.checked << row.hot;
    }
}

} // namespace
} // namespace qmtest
