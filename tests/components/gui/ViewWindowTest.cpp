// The view window: its inputs show it at a client size and hide it, its
// view is the client area at 8 pixels per grid unit, mouse input reaches
// the view below in grid units, repaint requests invalidate all of it or
// nothing, and Escape hides it without destroying it. Headless windows.

#include "GuiFixture.h"

#include "../../support/GuiLoopScope.h"
#include "components/gui/InstViewWindow.h"
#include "platform/WindowInput.h"

namespace qmtest {
namespace {

class ViewWindowTest : public GuiTest {
protected:
    ViewWindowTest()
    {
        view = static_cast<CInstViewWindow*>(Add(CInstViewWindow::kTypeId));
        show = Feed(view, 0, voBoolean);
        width = Feed(view, 1, voInt);
        height = Feed(view, 2, voInt);
        below = Probe();
        Link(view, 0, below, 0);
        visibleLog = Probe();
        Link(view, 1, visibleLog, 1);
    }
    void ShowAt(int w, int h)
    {
        show->truth = true;
        width->integer = w;
        height->integer = h;
        view->L2R_TriggerId(synth.NewRunTimeId(), 0);
    }
    HWND Window() { return view->GetWindow().GetSafeHwnd(); }

    CGuiLoopScope gui;
    CInstViewWindow* view = nullptr;
    CValues *show = nullptr, *width = nullptr, *height = nullptr;
    CViewProbe* below = nullptr;
    CViewProbe* visibleLog = nullptr;
};

TEST_F(ViewWindowTest, FourHundredByThreeHundredPixelsAreFiftyByThirtySevenAndAHalfUnits)
{
    ASSERT_NE(Window(), nullptr);
    EXPECT_FALSE(view->IsVisible());
    ShowAt(400, 300);
    EXPECT_TRUE(view->IsVisible());
    EXPECT_TRUE(view->R2L_GetBoolean(0, 1));
    EXPECT_EQ(visibleLog->triggers, 1);
    RECT client{};
    GetClientRect(Window(), &client);
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 300);
    EXPECT_EQ(*view->R2L_GetViewArea(0, 0), RectF(0, 0, 50, 37.5f));
    // Negative sizes give an empty client area.
    ShowAt(-5, -1);
    GetClientRect(Window(), &client);
    EXPECT_EQ(client.right, 0);
    EXPECT_EQ(client.bottom, 0);
    show->truth = false;
    view->L2R_TriggerId(synth.NewRunTimeId(), 0);
    EXPECT_FALSE(view->IsVisible());
    EXPECT_EQ(visibleLog->triggers, 2);
}

TEST_F(ViewWindowTest, AClickAtEightyFortyReachesTheViewAtTenFive)
{
    ShowAt(400, 300);
    qm::DeliverMouseButton(Window(), POINT{80, 40}, MouseButton::Left, true);
    // The view below takes the mouse, as a component does on a press: the
    // end of the press reaches it over its flagged link.
    below->GetInput(0)->SetCapture(synth.NewRunTimeId());
    qm::DeliverMouseButton(Window(), POINT{80, 40}, MouseButton::Left, false);
    ASSERT_EQ(below->events.size(), 2u);
    EXPECT_EQ(below->events[0].kind, CViewMouseEvent::leftPressed);
    EXPECT_EQ(below->events[0].point, PointF(10, 5));
    EXPECT_EQ(below->events[1].kind, CViewMouseEvent::pressEnded);
    EXPECT_EQ(synth.GetMouseSource(), view);
}

TEST_F(ViewWindowTest, LeavingTheWindowSendsTwoMovesTheSecondFarOutside)
{
    ShowAt(400, 300);
    qm::DeliverMouseMove(Window(), POINT{16, 24});
    qm::DeliverPointerLeft(Window());
    gui.Pump();
    ASSERT_EQ(below->events.size(), 3u);
    EXPECT_EQ(below->events[0].kind, CViewMouseEvent::mouseMoved);
    EXPECT_EQ(below->events[0].point, PointF(2, 3));
    EXPECT_EQ(below->events[2].kind, CViewMouseEvent::mouseMoved);
    EXPECT_EQ(below->events[2].point, PointF(-999 / 8.0f, -999 / 8.0f));
}

TEST_F(ViewWindowTest, ARepaintRequestInvalidatesAllOfTheWindowOrNothing)
{
    ShowAt(400, 300);
    gui.Pump();
    ASSERT_TRUE(Window()->invalid.IsRectEmpty());
    view->R2L_RedrawArea(synth.NewRunTimeId(), RectF(3, 3, 0, 2), 0);
    EXPECT_TRUE(Window()->invalid.IsRectEmpty());
    view->R2L_RedrawArea(synth.NewRunTimeId(), RectF(3, 3, 1, 1), 0);
    EXPECT_EQ(Window()->invalid, CRect(0, 0, 400, 300));
    gui.Pump();
    // The paint drew the view below at zoom 8.
    ASSERT_FALSE(below->zooms.empty());
    EXPECT_EQ(below->zooms.back(), 8.0f);
}

TEST_F(ViewWindowTest, EscapeHidesTheWindowAndKeepsIt)
{
    ShowAt(400, 300);
    SetFocus(Window());
    qm::DeliverKey(VK_ESCAPE, true, 0);
    qm::DeliverKey(VK_ESCAPE, false, 0);
    EXPECT_FALSE(view->IsVisible());
    EXPECT_EQ(visibleLog->triggers, 2);
    EXPECT_TRUE(IsWindow(Window()));
}

} // namespace
} // namespace qmtest
