// The module history panel's cells, scrolling and empty-module notes, and
// the navigator's zoom slider, readout and linking to the editing model.

#include "EditorFixture.h"

#include "editor/history/ModuleHistoryPanel.h"
#include "editor/HelpTextNotification.h"
#include "editor/history/NavigatorWnd.h"
#include "platform/MainWindow.h"
#include "platform/WindowMessages.h"

#include <cmath>

namespace qmtest {
namespace {

class ModuleHistoryPanelTest : public EditorTest {
protected:
    // The history root > m1 > ... > m(depth), the deepest shown.
    void EnterNested(int depth)
    {
        CInstCustom* module = root;
        for (int i = 0; i < depth; ++i) {
            module = AddModule(10, 10, module);
            ASSERT_TRUE(Model().EnterModule(CModuleRef(module)));
        }
    }

    CModuleHistoryPanel panel;
};

// The application's main window, keeping the help-text notes it receives.
class HelpTextFrame : public CWnd {
public:
    std::vector<CHelpTextRecord> notes;

protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY && wParam == kHelpTextNotification)
            notes.push_back(*reinterpret_cast<const CHelpTextRecord*>(lParam));
        return 0;
    }
};

} // namespace

TEST_F(ModuleHistoryPanelTest, ScrollingToTheDeepestEntryPutsItsCellAtTheRightEdge)
{
    EnterNested(5);
    ASSERT_EQ(Model().GetHistory().size(), 6u);
    ASSERT_TRUE(panel.Create(nullptr, 0, 0, 200, 60));
    panel.SetModifier(&Model());
    EXPECT_EQ(Model().GetPanelHost(), &panel);
    // Cells are trunc(60 x 1.33) = 79 wide; six take 79 x 5 + 5 + 79 = 479.
    EXPECT_FLOAT_EQ(panel.GetCellWidth(), 79);
    EXPECT_FLOAT_EQ(panel.GetMinScroll(), 200 - 479 - 5);
    EXPECT_FLOAT_EQ(panel.GetThumbProportion(), 200.0f / 479);
    // Attaching showed the current (last) entry: its right edge at 200.
    EXPECT_FLOAT_EQ(panel.GetScroll(), -279);
    EXPECT_FLOAT_EQ(std::trunc(panel.GetScroll()) + 79 * 5 + 5 + 79, 200);
    EXPECT_TRUE(panel.GetCellRect(2).Equals(RectF(79 * 2 + 10, 15, 69, 37)));

    panel.EnsureVisible(0, false);
    EXPECT_FLOAT_EQ(panel.GetScroll(), -5) << "the first cell's left edge at 0";
    panel.SetModifier(nullptr);
    EXPECT_EQ(Model().GetPanelHost(), nullptr);
}

TEST_F(ModuleHistoryPanelTest, AnimatedScrollingHalvesItsStepsAndRepeatsTheLastOne)
{
    EnterNested(5);
    ASSERT_TRUE(panel.Create(nullptr, 0, 0, 200, 60));
    panel.SetModifier(&Model());
    panel.ScrollBy(100);
    const float start = panel.GetScroll();
    std::vector<float> steps;
    panel.SetStepObserver([&](float step) { steps.push_back(step); });
    panel.AnimateScroll(-37);
    const std::vector<float> expected{-18.5f, -9.25f, -4.625f, -2.3125f, -1.15625f, -0.578125f, -0.578125f};
    EXPECT_EQ(steps, expected);
    EXPECT_FLOAT_EQ(panel.GetScroll(), start - 37);
    EXPECT_FLOAT_EQ(panel.GetScrollbarPosition(), panel.GetScroll() / panel.GetMinScroll());

    // Clamped at the end: the steps stop adding up once the scroll is at its least.
    steps.clear();
    panel.AnimateScroll(-1000);
    EXPECT_FLOAT_EQ(panel.GetScroll(), panel.GetMinScroll());
    EXPECT_FLOAT_EQ(panel.GetScrollbarPosition(), 1);
}

TEST_F(ModuleHistoryPanelTest, WithOnlyTheRootTheStripDoesNotScroll)
{
    ASSERT_TRUE(panel.Create(nullptr, 0, 0, 200, 60));
    panel.SetModifier(&Model());
    ASSERT_EQ(panel.GetEntries().size(), 1u);
    EXPECT_FLOAT_EQ(panel.GetMinScroll(), 0);
    EXPECT_FLOAT_EQ(panel.ScrollBy(-50), 0);
    EXPECT_FLOAT_EQ(panel.GetScroll(), 0);
}

TEST_F(ModuleHistoryPanelTest, EmptyModulesShowANoteByTheWidthOfTheirThumbnail)
{
    const struct {
        float width, height;
        const char* note;
    } cases[] = {{54, 40, ""}, {55, 40, "Empty"}, {109, 40, "Empty"}, {110, 40, "Empty module"}, {200, 11, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(ModuleHistoryEntry::EmptyNote(c.width, c.height), c.note) << c.width << " x " << c.height;

    // The extent: far edges plus 5, at least 55 x 39; the scale fits it.
    CInstCustom* inner = AddModule(70, 2);
    ModuleHistoryEntry rootEntry(root);
    EXPECT_FALSE(rootEntry.IsEmpty());
    const SizeF extent = rootEntry.GetExtent();
    const PointF far = root->GetContents().GetExtent();
    EXPECT_FLOAT_EQ(extent.Width, far.X + 5);
    EXPECT_FLOAT_EQ(extent.Height, 39);
    EXPECT_FLOAT_EQ(rootEntry.GetScale(SizeF(extent.Width * 2, 1000)), 2);
    ModuleHistoryEntry empty(inner);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_FLOAT_EQ(empty.GetScale(SizeF(0, 10)), 0.00001f);
}

TEST_F(ModuleHistoryPanelTest, TheNavigatorsSliderIsLogarithmicInTheZoom)
{
    CNavigatorWnd navigator;
    const struct {
        float zoom, position;
    } cases[] = {{1, 0}, {200, 1}, {1000, 1}, {0.5f, 0}, {1 + 9 * 199.0f / 99, 0.5f}};
    for (const auto& c : cases) {
        navigator.SetZoom(c.zoom);
        EXPECT_NEAR(navigator.GetSliderPosition(), c.position, 1e-6) << c.zoom;
    }
    // Attached, it shows the model's zoom and follows its changes.
    root->SetZoom(8);
    navigator.SetModifier(&Model());
    EXPECT_NEAR(navigator.GetSliderPosition(), std::log(1 + 99 * 7 / 199.0) / std::log(100.0), 1e-6);
    Model().SetZoom(200);
    EXPECT_NEAR(navigator.GetSliderPosition(), 1, 1e-6);
}

TEST_F(ModuleHistoryPanelTest, TheReadoutShowsAPercentageOrDashesWhenDetached)
{
    CNavigatorWnd navigator;
    CNavigatorReadout& readout = navigator.GetReadout();
    const struct {
        float value;
        const char* text;
        float fraction;
        bool shown;
    } cases[] = {{0.5f, "50.0%", 0.5f, true},
                 {1.7f, "100.0%", 1, true},
                 {0.1234f, "12.3%", 0.1234f, true},
                 {-1, "---", 0, false}};
    for (const auto& c : cases) {
        readout.SetValue(c.value);
        EXPECT_EQ(readout.GetText(), c.text);
        EXPECT_FLOAT_EQ(readout.GetFraction(), c.fraction);
        EXPECT_EQ(readout.IsShown(), c.shown);
    }

    // Detached, the navigator clears what it told the frame.
    HelpTextFrame frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", 0, 0, 0, 100, 100, nullptr, 0));
    qm::SetMainWindow(frame.GetSafeHwnd());
    ASSERT_TRUE(navigator.Create(nullptr, 0, 0, 240, 100));
    navigator.SetModifier(&Model());
    EXPECT_EQ(Model().GetNavigator(), &navigator);
    EXPECT_FALSE(navigator.GetButton(0).IsDisabled());
    EXPECT_TRUE(frame.notes.empty());
    readout.SetValue(0.5f);
    navigator.SetModifier(nullptr);
    qm::SetMainWindow(nullptr);
    ASSERT_EQ(frame.notes.size(), 1u);
    EXPECT_EQ(frame.notes[0].from, navigator.GetSafeHwnd());
    EXPECT_EQ(frame.notes[0].code, 0u);
    EXPECT_TRUE(frame.notes[0].detail.IsEmpty());
    EXPECT_TRUE(frame.notes[0].help.IsEmpty());
    EXPECT_EQ(Model().GetNavigator(), nullptr);
    EXPECT_EQ(readout.GetText(), "---");
    EXPECT_TRUE(navigator.GetButton(0).IsDisabled());
    EXPECT_TRUE(navigator.GetButton(1).IsDisabled());
    EXPECT_TRUE(navigator.IsDetached());
    navigator.SetModifier(&Model());
    EXPECT_FALSE(navigator.IsDetached());
}

TEST_F(ModuleHistoryPanelTest, AModelThatGoesDetachesItsPanelAndNavigator)
{
    CModuleHistoryPanel strip;
    CNavigatorWnd navigator;
    {
        CSchematicModifier model;
        strip.SetModifier(&model);
        navigator.SetModifier(&model);
        EXPECT_EQ(model.GetPanelHost(), &strip);
    }
    EXPECT_EQ(strip.GetModifier(), nullptr);
    EXPECT_EQ(navigator.GetModifier(), nullptr);
    EXPECT_TRUE(navigator.IsDetached());
}

} // namespace qmtest

namespace qmtest {
namespace {

// The editing model keeps the panel up to date: a refresh draws the
// pictures again (the shown module's alone when asked), a move along the
// history scrolls the current entry into view, and the panel's next
// animated scroll may be told to show the picture it has.
TEST_F(ModuleHistoryPanelTest, TheModelRefreshesThePanelsPicturesAndScrollsToTheCurrentEntry)
{
    EnterNested(5);
    ASSERT_TRUE(panel.Create(nullptr, 0, 0, 600, 60));
    panel.SetModifier(&Model());
    const auto drawAll = [&] {
        Gdiplus::Bitmap target(600, 60, Gdiplus::PixelFormat32bppARGB);
        Gdiplus::Graphics g(&target);
        panel.Paint(&g);
    };
    const auto previews = [&] {
        std::vector<bool> held;
        for (const ModuleHistoryEntry& entry : panel.GetEntries())
            held.push_back(entry.HasPreview());
        return held;
    };
    ASSERT_EQ(panel.GetEntries().size(), 6u);
    drawAll();
    const std::vector<bool> painted = previews();
    ASSERT_TRUE(painted[5]) << "the cells in view have their pictures";
    panel.ShowWindow(SW_HIDE); // else the refresh paints the pictures again at once
    Model().RefreshPanelHost(true);
    std::vector<bool> expected = painted;
    expected[5] = false;
    EXPECT_EQ(previews(), expected) << "only the shown module's picture went";
    drawAll();
    Model().RefreshPanelHost(false);
    EXPECT_EQ(previews(), std::vector<bool>(6, false));

    // 600 pixels hold seven cells of 79: the strip does not scroll; a
    // narrow panel does, to the entry shown.
    panel.MoveWindow(0, 0, 200, 60);
    panel.EnsureVisible(0, false);
    ASSERT_FLOAT_EQ(panel.GetScroll(), 0);
    ASSERT_TRUE(Model().GoToHistory(5));
    EXPECT_FLOAT_EQ(std::trunc(panel.GetScroll()) + 79 * 5 + 5 + 79, 200) << "entry 5's right edge at the panel's";
    ASSERT_TRUE(Model().GoToHistory(0));
    EXPECT_FLOAT_EQ(panel.GetScroll(), -5) << "entry 0's left edge at 0";

    panel.SetRepaintPending(true);
    Model().ClearPanelHostPending();
    EXPECT_FALSE(panel.IsRepaintPending());
}

} // namespace
} // namespace qmtest
