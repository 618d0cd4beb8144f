// The toolbox's panes: the list panel's scrolling, empty texts, progress
// line and unloading of far modules; the tag bar's button heights and
// separators; the filter bar's margin and rows; the frame's animated
// layout of the tag bar.

#include "../../support/GuiLoopScope.h"
#include "../../support/ScopedRunMode.h"
#include "../../support/ScopedXdgFolders.h"

#include "../../drawing/DrawingTestSupport.h"

#include "editor/library/Module.h"
#include "editor/toolbox/Toolbox.h"
#include "engine/Preferences.h"
#include "model/InstCustom.h"
#include "model/ModuleContents.h"

#include <gtest/gtest.h>

using namespace Gdiplus;

namespace qmtest {
namespace {

class ToolboxPanesTest : public ::testing::Test {
protected:
    ToolboxPanesTest()
    {
        CPreferences& preferences = CPreferences::Get();
        preferences.m_toolboxScale = 0; // compact rows, 21 pixels each
        preferences.m_showTagBar = true;
        preferences.m_showFilterPane = false;
    }
    ~ToolboxPanesTest() override
    {
        toolbox.GetFrame().DestroyWindow();
        CPreferences::Get() = saved;
    }

    // A panel of the size with n module entries made from a module (loaded, no file).
    void ListOf(int n, int width, int height)
    {
        ASSERT_TRUE(toolbox.GetListPanel().Create(nullptr, 0, 0, width, height));
        for (int i = 0; i < n; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "m%03d", i);
            toolbox.AddModule(std::make_unique<CModule>(name, &source));
        }
        toolbox.RefreshList(false);
    }

    CPreferences saved = CPreferences::Get();
    ScopedXdgFolders folders;
    ScopedRunMode runMode{0};
    CGuiLoopScope loop;
    CInstCustom source{CInstCustom::kTypeId, nullptr, nullptr, 0, 0};
    CToolbox toolbox;
};

} // namespace

TEST_F(ToolboxPanesTest, SelectingAnEntryBelowScrollsItToTheBottomInFiveFrames)
{
    ListOf(50, 200, 100);
    CToolboxItemsWnd& panel = toolbox.GetListPanel();
    ASSERT_EQ(panel.GetItems().size(), 50u);
    EXPECT_FLOAT_EQ(panel.GetMinScroll(), 100.0f - 50 * 21);
    EXPECT_FLOAT_EQ(panel.GetThumbProportion(), 100.0f / (50 * 21));
    EXPECT_FLOAT_EQ(panel.GetPageSize(), 100.0f / 21);

    // Entry 19 ends at 420: the list moves up by 320, in steps of twice a
    // tenth of the distance.
    const int paintsBefore = panel.GetPaintCount();
    panel.SelectItem(panel.GetItems()[19], true);
    EXPECT_FLOAT_EQ(panel.GetScroll(), -320.0f);
    EXPECT_EQ(panel.GetPaintCount() - paintsBefore, 5);
    EXPECT_EQ(panel.GetCurrentItem(), panel.GetItems()[19]);
    EXPECT_EQ(panel.GetInsertCount(), 1);

    // Back up to an entry above: it comes to the top, here without animation.
    panel.SelectItem(panel.GetItems()[2], false);
    EXPECT_FLOAT_EQ(panel.GetScroll(), -42.0f);
    // Clamped at both ends, with the scrollbar's position as the fraction.
    panel.SetScroll(100);
    EXPECT_FLOAT_EQ(panel.GetScroll(), 0.0f);
    panel.SetScroll(-5000);
    EXPECT_FLOAT_EQ(panel.GetScroll(), panel.GetMinScroll());
    EXPECT_FLOAT_EQ(panel.GetScrollbarPosition(), 1.0f);
    panel.SelectItem(nullptr, false);
    EXPECT_EQ(panel.GetCurrentItem(), nullptr);
}

TEST_F(ToolboxPanesTest, ModulesOfEntriesMoreThanAPanelHeightAwayAreUnloaded)
{
    ListOf(30, 200, 100);
    CToolboxItemsWnd& panel = toolbox.GetListPanel();
    panel.SetScroll(0);
    panel.UnloadHiddenItems();
    // Kept: entries that reach into -100 to 200 (entry 9 starts at 189);
    // entry 10 starts at 210, beyond one panel height below.
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(panel.GetItems()[static_cast<std::size_t>(i)]->GetModuleEntry()->GetModule() != nullptr, i < 10) << i;
}

TEST_F(ToolboxPanesTest, AnEmptyListSaysLoadingOrNoItemsAndTheProgressLineShowsOnlyWhileLoading)
{
    ListOf(0, 120, 60);
    CToolboxItemsWnd& panel = toolbox.GetListPanel();
    const struct {
        float progress;
        const char* text;
        bool line;
    } cases[] = {{0, "Loading...", false}, {0.5f, "Loading...", true}, {1, "<no items>", false}};
    for (const auto& c : cases) {
        panel.SetProgress(c.progress);
        EXPECT_STREQ(panel.GetEmptyText(), c.text);
        TestCanvas canvas(120, 60, 0xFF000000);
        panel.Redraw();
        panel.Paint(&canvas.graphics);
        // The line is 3 pixels high and progress x width long.
        EXPECT_EQ(canvas.Pixel(10, 1), c.line ? CToolboxItemsWnd::kProgressLine : CToolboxItemsWnd::kBackground)
            << c.progress;
        EXPECT_EQ(canvas.Pixel(10, 4), CToolboxItemsWnd::kBackground);
        EXPECT_EQ(canvas.Pixel(70, 1), CToolboxItemsWnd::kBackground) << "beyond half the width";
    }
}

TEST_F(ToolboxPanesTest, TagButtonsTakeTheHeightOfTheBarsShareBetween16And24Pixels)
{
    // columns = ceil((n + 2) x 16 / h); per column = ceil((n + 2) / columns);
    // height = trunc(h / per column), clamped.
    const struct {
        int barHeight;
        int buttons;
        int height;
    } cases[] = {{100, 10, 16}, {400, 3, 24}, {50, 10, 16}, {200, 20, 18}, {120, 1, 24}};
    CToolboxTagBar& bar = toolbox.GetTagBar();
    for (const auto& c : cases) {
        bar.DestroyWindow();
        ASSERT_TRUE(bar.Create(nullptr, 0, 0, 100, c.barHeight));
        bar.SetTags(std::vector<CString>(static_cast<std::size_t>(c.buttons), "Audio"));
        EXPECT_EQ(bar.GetButtonHeight(), c.height) << c.barHeight << " " << c.buttons;
    }
}

TEST_F(ToolboxPanesTest, TagButtonsFillColumnsAndSeparatorsWithoutATitleAreThin)
{
    CToolboxTagBar& bar = toolbox.GetTagBar();
    ASSERT_TRUE(bar.Create(nullptr, 0, 0, 300, 100));
    bar.SetColumnWidth(80);
    bar.SetTags({"Audio", "---", "--- Filters ", "Midi", "Synth", "Gui", "Data"});
    const auto& buttons = bar.GetButtons();
    EXPECT_TRUE(buttons[1]->IsSeparator());
    EXPECT_EQ(buttons[1]->GetTitle(), "");
    EXPECT_TRUE(buttons[2]->IsSeparator());
    EXPECT_EQ(buttons[2]->GetTitle(), "Filters");
    EXPECT_FALSE(buttons[3]->IsSeparator());

    // 7 buttons in 100 pixels: 2 columns of 5, each button 20 high; a
    // column ends once y passes 100 - 20.
    bar.LayoutButtons(false, false);
    const float expected[][4] = {
        {2, 0, 80, 20},  {2, 20, 80, 10}, {2, 30, 80, 20},  {2, 50, 80, 20},
        {2, 70, 80, 20}, {84, 0, 80, 20}, {84, 20, 80, 20},
    };
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const RectF r = buttons[i]->GetRect();
        EXPECT_TRUE(r.Equals(RectF(expected[i][0], expected[i][1], expected[i][2], expected[i][3])))
            << i << ": " << r.X << "," << r.Y << " " << r.Width << "x" << r.Height;
    }
    EXPECT_TRUE(bar.GetAddButton().GetRect().Equals(RectF(84, 40, 80, 20)));
    EXPECT_FLOAT_EQ(bar.GetRight(), 164);

    // A separator whose title is being edited keeps full height.
    bar.SetEditedButton(buttons[1].get());
    bar.LayoutButtons(false, false);
    EXPECT_FLOAT_EQ(buttons[1]->GetRect().Height, 20);
}

TEST_F(ToolboxPanesTest, FilterButtonsAreCentredByAMarginAndWrapIntoRows)
{
    CToolboxFilterBar& bar = toolbox.GetFilterBar();
    ASSERT_TRUE(bar.Create(nullptr, 0, 0, 240, 80));
    // margin = floor(((width - 20) mod 22 + 20) / 2); rows 22 apart, buttons 22 apart.
    const struct {
        int width;
        int buttons;
        std::vector<PointF> places;
        int height;
    } cases[] = {
        {240, 3, {{10, 5}, {32, 5}, {54, 5}}, 66},
        {100, 4, {{17, 5}, {39, 5}, {61, 5}, {17, 27}}, 88},
    };
    auto& group = bar.GetFirstGroup();
    for (const auto& c : cases) {
        while (static_cast<int>(group.size()) < c.buttons)
            group.push_back(std::make_unique<CGOButton>(RectF(0, 0, 20, 20), true));
        bar.LayoutButtons(c.width);
        for (std::size_t i = 0; i < c.places.size(); ++i) {
            const RectF r = group[i]->GetRect();
            EXPECT_TRUE(r.Equals(RectF(c.places[i].X, c.places[i].Y, 20, 20)))
                << c.width << " #" << i << ": " << r.X << "," << r.Y;
        }
        EXPECT_EQ(bar.GetHeight(), c.height) << c.width;
    }
    // An invisible button takes no place.
    group[0]->SetVisible(false);
    bar.LayoutButtons(240);
    EXPECT_FLOAT_EQ(group[1]->GetRect().X, 10);
}

TEST_F(ToolboxPanesTest, HidingTheTagBarAnimatesItsWidthByThreeQuartersOfTheRestEachPass)
{
    CToolboxFrame& frame = toolbox.GetFrame();
    ASSERT_TRUE(frame.Create(nullptr, 0, 0, 300, 300));
    CToolboxTagBar& bar = toolbox.GetTagBar();
    bar.MoveWindow(0, 39, 0, 255); // its height, before it shows
    bar.SetColumnWidth(98);        // the bar's right edge: 2 + 98
    bar.SetTags({"Audio", "Midi"});
    bar.LayoutButtons(false, false);
    ASSERT_FLOAT_EQ(bar.GetRight(), 100);

    frame.Layout();
    EXPECT_EQ(frame.GetTagWidthSteps(), (std::vector<int>{75, 93, 98, 99, 100}));
    RECT r{};
    bar.GetClientRect(&r);
    EXPECT_EQ(r.right, 100);
    toolbox.GetListPanel().GetClientRect(&r);
    EXPECT_EQ(r.right, 200);
    EXPECT_EQ(r.bottom, 300 - 6 - 39);

    frame.SetShowTagBar(false);
    EXPECT_EQ(frame.GetTagWidthSteps(), (std::vector<int>{25, 7, 2, 1, 0}));
    EXPECT_FALSE(bar.IsWindowVisible());
    toolbox.GetListPanel().GetClientRect(&r);
    EXPECT_EQ(r.right, 300);
}

} // namespace qmtest
