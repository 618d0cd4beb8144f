// The editor's tooltip: how a text becomes lines, how wide the lines may
// grow before they wrap, and when the tip shows and goes on the window
// layer's clock: after a second's rest in the tool rectangle, 8 pixels right
// of and 24 below the pointer, kept on the screen, gone on a move, a press
// or after a minute.

#include "../support/GuiLoopScope.h"

#include "editor/controls/ToolTip.h"
#include "platform/Cursor.h"
#include "platform/Window.h"
#include "platform/WindowMessages.h"

#include <gtest/gtest.h>

namespace qmtest {
namespace {

std::vector<std::string> Texts(const std::vector<CString>& lines)
{
    std::vector<std::string> out;
    for (const CString& line : lines)
        out.emplace_back(line.GetString());
    return out;
}

class ToolTipTest : public ::testing::Test {
protected:
    ToolTipTest()
    {
        GetCursorPos(&savedCursor);
        EXPECT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_VISIBLE, 100, 50, 400, 300, nullptr, 0));
        EXPECT_TRUE(tip.Create(&owner));
        ::GetWindowRect(::GetDesktopWindow(), &screen);
    }
    ~ToolTipTest() override
    {
        tip.DestroyWindow();
        owner.DestroyWindow();
        // The pointer is the process's: the next test finds it where it was.
        SetCursorPos(savedCursor.x, savedCursor.y);
    }

    // The pointer at a point of the owner's client area, told to the tip.
    void MoveTo(int x, int y)
    {
        POINT p{x, y};
        owner.ClientToScreen(&p);
        SetCursorPos(p.x, p.y);
        tip.RelayEvent(WM_MOUSEMOVE);
    }
    bool Visible() const { return ::IsWindowVisible(tip.GetSafeHwnd()) != FALSE; }
    CRect TipRect() const
    {
        RECT r{};
        ::GetWindowRect(tip.GetSafeHwnd(), &r);
        return CRect(r);
    }
    POINT Screen(int x, int y) const
    {
        POINT p{x, y};
        owner.ClientToScreen(&p);
        return p;
    }

    CGuiLoopScope loop;
    CWnd owner;
    CToolTip tip{&owner};
    RECT screen{};
    const RECT tool{20, 20, 120, 80};
    POINT savedCursor{};
};

TEST_F(ToolTipTest, TheTextsLinesAreItsPiecesBetweenLineBreaksWithoutEmptyOnes)
{
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"Title\nLine\n\nAnother", {"Title", "Line", "Another"}},
        {"One", {"One"}},
        {"\nA\n", {"A"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        tip.SetText(c.text);
        EXPECT_EQ(Texts(tip.GetLines()), c.lines) << c.text;
    }
}

TEST_F(ToolTipTest, OneLineWrapsOnlyPast1000PixelsABodyLinePast200UnlessAnEarlierLineIsWider)
{
    // About 300 pixels of text at 11.5 pixels, and a title wider than it.
    const std::string body = "a body line of text that is surely wider than two hundred pixels";
    const std::string wideTitle = "A TITLE THAT IS WIDER STILL THAN THE BODY LINE BELOW IT, IN BOLD CAPITALS";
    tip.SetText(body.c_str());
    const SIZE alone = tip.Measure();
    EXPECT_GT(alone.cx, 200 + 18) << "one line keeps its width";
    tip.SetText(("T\n" + body).c_str());
    const SIZE wrapped = tip.Measure();
    EXPECT_LE(wrapped.cx, 200 + 18) << "under a short title the body wraps at 200";
    EXPECT_GT(wrapped.cy, 2 * alone.cy - 8) << "into more than one line";
    tip.SetText((wideTitle + "\n" + body).c_str());
    const SIZE underWide = tip.Measure();
    EXPECT_GT(underWide.cx, alone.cx) << "the title is the widest";
    tip.SetText((wideTitle + "\n" + body + "\n" + body).c_str());
    // One regular line's height (the sum of fractional heights is truncated once).
    EXPECT_NEAR(tip.Measure().cy - underWide.cy, alone.cy - 8, 1)
        << "each body line under the wide title takes one line's height";
}

TEST_F(ToolTipTest, RestingASecondInTheToolRectangleShowsTheTipBelowRightOfThePointer)
{
    MoveTo(30, 30);
    tip.Show("Title\nText", tool);
    for (int step = 0; step < 5; ++step) {
        loop.Step(600);
        MoveTo(40 + step, 30); // each move inside starts the wait again
    }
    EXPECT_FALSE(Visible()) << "never a second's rest";
    loop.Step(999);
    EXPECT_FALSE(Visible());
    loop.Step(1);
    ASSERT_TRUE(Visible());
    EXPECT_TRUE(tip.IsShowing());
    const POINT rest = Screen(44, 30);
    const SIZE size = tip.Measure();
    EXPECT_EQ(TipRect(), CRect(rest.x + 8, rest.y + 24, rest.x + 8 + size.cx, rest.y + 24 + size.cy));
    // A move away from the resting place takes it away.
    MoveTo(45, 30);
    EXPECT_FALSE(Visible());
    EXPECT_FALSE(tip.IsActive());
}

TEST_F(ToolTipTest, NearTheScreensRightEdgeTheTipMovesLeftToStayOnIt)
{
    // The owner's right edge on the screen's.
    owner.SetWindowPos(nullptr, screen.right - 150, 50, 150, 100, SWP_NOZORDER);
    MoveTo(140, 30);
    tip.Show("A tip of some width that does not fit in ten pixels", RECT{100, 0, 150, 100});
    loop.Step(1000);
    ASSERT_TRUE(Visible());
    EXPECT_EQ(TipRect().right, screen.right);
}

TEST_F(ToolTipTest, AMinuteLaterTheTipGoesAndItsRectangleWithIt)
{
    MoveTo(30, 30);
    tip.Show("Tip", tool);
    loop.Step(1000);
    ASSERT_TRUE(Visible());
    loop.Step(59999);
    EXPECT_TRUE(Visible());
    loop.Step(1);
    EXPECT_FALSE(Visible());
    EXPECT_TRUE(CRect(tip.GetToolRect()).IsRectEmpty());
    // Without a rectangle, resting no longer brings it back.
    tip.Activate();
    MoveTo(31, 30);
    loop.Step(2000);
    EXPECT_FALSE(Visible());
}

TEST_F(ToolTipTest, APressTheWheelOrAPointerOutsideTheOwnerCancelsAWaitingTip)
{
    for (UINT message : {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN, WM_MOUSEWHEEL}) {
        SCOPED_TRACE(message);
        MoveTo(30, 30);
        tip.Show("Tip", tool);
        loop.Step(500);
        tip.RelayEvent(message);
        EXPECT_FALSE(tip.IsActive());
        loop.Step(1000);
        EXPECT_FALSE(Visible());
    }
    // The pointer left the owner while waiting: the tip does not show.
    MoveTo(30, 30);
    tip.Show("Tip", tool);
    SetCursorPos(screen.right - 1, screen.bottom - 1);
    loop.Step(1000);
    EXPECT_FALSE(Visible());
}

} // namespace
} // namespace qmtest
