// The title menu: its owner-drawn title and separator items measured and
// drawn into a bitmap (the separator's etched rows, the title's text 8
// pixels in and centred above the 4-pixel gap), and a headless menu in
// which the title cannot be chosen while the commands after it can.

#include "../support/GuiLoopScope.h"
#include "../support/TypedKeys.h"
#include "platform/Gdiplus.h"
#include "platform/WindowInput.h"
#include "ruby/TitleMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

constexpr Gdiplus::ARGB kUntouched = 0xFFFF00FF;

// Draws item index of the menu at (0, 0) with its measured size into a
// bitmap of magenta; answers the bitmap and the size.
struct DrawnItem {
    std::unique_ptr<Gdiplus::Bitmap> bitmap;
    UINT width = 0, height = 0;
    Gdiplus::ARGB At(int x, int y) const
    {
        Gdiplus::Color c;
        bitmap->GetPixel(x, y, &c);
        return c.GetValue();
    }
};

DrawnItem Draw(const CTitleMenu& menu, int index)
{
    const CMenu::Item& item = menu.GetItems()[static_cast<std::size_t>(index)];
    MEASUREITEMSTRUCT measure;
    measure.itemData = item.data;
    menu.MeasureItem(measure);
    DrawnItem drawn;
    drawn.width = measure.itemWidth;
    drawn.height = measure.itemHeight;
    drawn.bitmap = std::make_unique<Gdiplus::Bitmap>(static_cast<int>(measure.itemWidth) + 20,
                                                     static_cast<int>(measure.itemHeight) + 10);
    Gdiplus::Graphics g(drawn.bitmap.get());
    g.Clear(Gdiplus::Color(kUntouched));
    DRAWITEMSTRUCT draw;
    draw.graphics = &g;
    draw.itemData = item.data;
    draw.rcItem = RECT{0, 0, static_cast<LONG>(measure.itemWidth), static_cast<LONG>(measure.itemHeight)};
    menu.DrawItem(draw);
    return drawn;
}

TEST(TitleMenu, ASeparatorIs30By12WithAnEtchedLineFiveAndSixPixelsDown)
{
    CTitleMenu menu;
    menu.AddSeparator();
    const DrawnItem drawn = Draw(menu, 0);
    EXPECT_EQ(drawn.width, 30u);
    EXPECT_EQ(drawn.height, 12u);
    for (int y = 0; y < 14; ++y) {
        const Gdiplus::ARGB expected = y == 5   ? 0xFFE3E3E3 // the light row
                                       : y == 6 ? 0xFFFFFFFF // the highlight row
                                       : y < 8  ? 0xFFF2F2F2 // the menu face
                                                : kUntouched; // the 4-pixel gap and below
        for (const int x : {0, 15, 29})
            EXPECT_EQ(drawn.At(x, y), expected) << x << ", " << y;
        EXPECT_EQ(drawn.At(30, y), kUntouched) << "nothing right of the item, row " << y;
    }
}

TEST(TitleMenu, TheTitleIsItsTextTwelvePixelsHigherDrawnEightInAndCentredAboveTheGap)
{
    CTitleMenu menu;
    menu.AddTitle("Add Code Snippets");
    const DrawnItem drawn = Draw(menu, 0);
    // A 13-pixel bold line of 17 characters.
    EXPECT_GT(drawn.width, 60u);
    EXPECT_GE(drawn.height, 12u + 10u);
    EXPECT_LE(drawn.height, 12u + 20u);
    // The ink: its left edge 8 pixels in at most a pixel or two on, its
    // middle row in the middle of the rows above the gap.
    int left = 1000, top = 1000, bottom = -1;
    for (int y = 0; y < static_cast<int>(drawn.height); ++y)
        for (int x = 0; x < static_cast<int>(drawn.width); ++x) {
            Gdiplus::Color c(drawn.At(x, y));
            if (c.GetR() < 128 && c.GetG() < 128 && c.GetB() < 128) {
                left = std::min(left, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    ASSERT_GE(bottom, 0) << "the title is drawn in black";
    EXPECT_GE(left, 8);
    EXPECT_LE(left, 10);
    const float middle = (static_cast<float>(top) + static_cast<float>(bottom)) / 2.0f;
    EXPECT_NEAR(middle, (static_cast<float>(drawn.height) - 4.0f) / 2.0f, 2.5f);
    EXPECT_EQ(drawn.At(0, static_cast<int>(drawn.height) - 1), kUntouched) << "the gap stays";
}

TEST(TitleMenu, TheTitleCannotBeChosenButTheCommandsAfterItCan)
{
    CGuiLoopScope gui;
    CTitleMenu menu;
    menu.AddTitle("Add Code Snippets");
    menu.AppendMenu(MF_STRING, 64000, "a");
    menu.AddSeparator();
    menu.AppendMenu(MF_STRING, 64001, "Set Default");
    MEASUREITEMSTRUCT title;
    title.itemData = menu.GetItems()[0].data;
    menu.MeasureItem(title);
    const int rowHeight = qm::MenuItemHeight();
    struct Row {
        int y; // in the menu window
        std::optional<UINT> chosen;
    };
    const int frame = 2;
    const Row rows[] = {
        {frame + static_cast<int>(title.itemHeight) / 2, std::nullopt},             // the title: nothing
        {frame + static_cast<int>(title.itemHeight) + rowHeight / 2, 64000},        // a
        {frame + static_cast<int>(title.itemHeight) + rowHeight + 6, std::nullopt}, // the separator
        {frame + static_cast<int>(title.itemHeight) + rowHeight + 12 + rowHeight / 2, 64001},
    };
    for (const Row& row : rows) {
        std::optional<UINT> chosen;
        ASSERT_TRUE(qm::TrackPopupMenuAsync(menu, POINT{10, 10}, nullptr, [&](UINT command) { chosen = command; }));
        const HWND top = qm::GetMenuWindow(0);
        ASSERT_NE(top, nullptr);
        qm::DeliverMouseMove(top, POINT{20, row.y});
        qm::DeliverMouseButton(top, POINT{20, row.y}, MouseButton::Left, true);
        qm::DeliverMouseButton(top, POINT{20, row.y}, MouseButton::Left, false);
        gui.Pump();
        if (row.chosen) {
            EXPECT_EQ(chosen, row.chosen) << row.y;
            continue;
        }
        EXPECT_FALSE(chosen) << "the menu stays open, row " << row.y;
        qmtest::PressKey(VK_ESCAPE);
        gui.Pump();
        EXPECT_EQ(chosen, std::optional<UINT>(0u)) << "closed without a choice";
    }
}

} // namespace
