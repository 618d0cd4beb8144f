/*
 * Drives windows through creation, painting, input and destruction and compares what reached them
 * with an expected text log. Each LoggingWnd appends to the one log of the fixture, so the order
 * of messages across several windows is checked too. Paints and leave messages are posted and come
 * out in gui.Pump(), while input delivered by the qm calls reaches its handler at once; tests
 * therefore pump before reading pixels, and clear the log to drop the messages of the setup.
 * Double-click tests move the fixture's clock by hand, and the tests of windows open at exit do
 * their work in child processes.
 */
#include "platform/ColorDialog.h"
#include "platform/Cursor.h"
#include "platform/FileChooserWindow.h"
#include "platform/FindReplaceWindow.h"
#include "platform/Menu.h"
#include "platform/MessageBoxWindow.h"
#include "platform/Window.h"
#include "platform/WindowInput.h"
#include "platform/Wnd.h"
#include "tests/support/GuiLoopScope.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// A window that logs the messages it handles as "name:message" and paints
// its client area in one colour.
class LoggingWnd : public CWnd {
public:
    // Keeps a reference to the log, so the log must outlive the window; the tests pass the
    // fixture's log to windows that are locals of the test body.
    LoggingWnd(std::vector<std::string>& log, std::string name, COLORREF colour = RGB(0, 0, 255))
        : m_log(log), m_name(std::move(name)), m_colour(colour)
    {}
    // Destroys the window here, while OnDestroy still resolves to this class and m_name exists; in
    // a base destructor the override would no longer be called.
    ~LoggingWnd() override { DestroyWindow(); }

    // Handed back by OnCreate, so it has to be set before CreateEx; -1 makes the creation fail.
    int createResult = 0;
    CPoint lastPoint;

protected:
    void Note(const std::string& what) { m_log.push_back(m_name + ":" + what); }
    int OnCreate() override
    {
        Note("create");
        return createResult;
    }
    void OnDestroy() override { Note("destroy"); }
    void OnSize(UINT, int width, int height) override
    {
        Note("size " + std::to_string(width) + "x" + std::to_string(height));
    }
    void OnPaint() override
    {
        CPaintDC dc(this);
        // Logs the right and bottom edges of the paint rectangle, which equal its width and height
        // only when it starts at 0,0.
        Note("paint " + std::to_string(dc.m_ps.rcPaint.right) + "x" + std::to_string(dc.m_ps.rcPaint.bottom));
        RECT client;
        GetClientRect(&client);
        // Fills the whole client area rather than rcPaint, so one colour is expected at whichever
        // pixel a test probes.
        dc.FillSolidRect(&client, m_colour);
    }
    void OnSetFocus(HWND) override { Note("setfocus"); }
    void OnKillFocus(HWND) override { Note("killfocus"); }
    void OnMouseMove(UINT, CPoint p) override { Point("move", p); }
    void OnLButtonDown(UINT, CPoint p) override { Point("ldown", p); }
    void OnLButtonUp(UINT, CPoint p) override { Point("lup", p); }
    void OnLButtonDblClk(UINT, CPoint p) override { Point("ldbl", p); }
    void OnMouseLeave() override { Note("leave"); }
    void OnCaptureChanged(HWND) override { Note("capturechanged"); }
    BOOL OnMouseWheel(UINT, short delta, CPoint) override
    {
        Note("wheel " + std::to_string(delta));
        return TRUE;
    }
    void OnKeyDown(UINT key, UINT, UINT) override { Note("keydown " + std::to_string(key)); }
    void OnChar(UINT c, UINT, UINT) override { Note(std::string("char ") + static_cast<char>(c)); }

private:
    void Point(const std::string& what, CPoint p)
    {
        lastPoint = p;
        Note(what + " " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    std::vector<std::string>& m_log;
    std::string m_name;
    COLORREF m_colour;
};

class WindowTest : public ::testing::Test {
protected:
    // Runs after the test body has returned and its local windows are gone, but before the members
    // are destroyed, so the GUI loop still exists while the windows are counted.
    ~WindowTest() override { EXPECT_EQ(qm::CountWindows(), 0u) << "a test left a window behind"; }

    CGuiLoopScope gui;
    std::vector<std::string> log;
};

// Returns the pixel as 0xRRGGBB, with the top byte masked off. The surface must be an image
// surface of 32-bit pixels, and x and y must lie inside it, as neither is checked.
DWORD PixelAt(cairo_surface_t* surface, int x, int y)
{
    cairo_surface_flush(surface);
    // The stride counts bytes, so the row is found on the byte pointer before the cast to 32-bit
    // pixels.
    const auto* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const DWORD*>(row)[x] & 0xFFFFFF;
}

// Runs open in a child process whose freed memory is filled with a pattern
// and ends it with std::exit while what open showed is still open: a static
// of another file that owns those windows is destroyed at exit, maybe after
// the statics of the window layer's records and its GUI loop, and records
// read after they were freed crash the child. open returns false when it
// showed nothing (the child then ends with 3).
void ExpectExitWithItOpenIsClean(const std::function<bool()>& open)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // gtest puts its flags back after each test
    const char* perturb = std::getenv("MALLOC_PERTURB_");
    // Copied, because setenv may invalidate the pointer getenv gave; nullopt keeps an unset
    // variable apart from one set to nothing.
    const std::optional<std::string> before = perturb ? std::optional<std::string>(perturb) : std::nullopt;
    // Set before the child starts: the threadsafe style runs the program anew, and the C library
    // reads this variable at startup.
    setenv("MALLOC_PERTURB_", "165", 1);
    // Only exit code 0 passes. std::exit runs the static destructors under test, while std::_Exit
    // skips them, so a failed open ends with 3 and not with a crash on the way out.
    EXPECT_EXIT(
        {
            if (!open())
                std::_Exit(3);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // Puts the parent's environment back, so later tests and their children start with what the
    // caller had set.
    if (before)
        setenv("MALLOC_PERTURB_", before->c_str(), 1);
    else
        unsetenv("MALLOC_PERTURB_");
}

TEST_F(WindowTest, AMenuOpenAtExitDestroysItsWindowsWhileTheirRecordsLive)
{
    ExpectExitWithItOpenIsClean([] {
        // The menu object is a local and is gone when the lambda returns, before the child calls
        // exit.
        CMenu menu;
        menu.AppendMenu(MF_STRING, 1, "Open");
        CMenu* recent = menu.AppendPopup(MF_STRING, "Recent");
        recent->AppendMenu(MF_STRING, 2, "a.qms");
        return qm::TrackPopupMenuAsync(menu, POINT{10, 10}, nullptr, [](UINT) {});
    });
}

TEST_F(WindowTest, ADialogOpenAtExitDestroysItsWindowsWhileTheirRecordsLive)
{
    const struct {
        const char* dialog;
        std::function<bool()> open;
    } cases[] = {
        {"colour chooser", [] { return qm::ShowColorDialogAsync(RGB(1, 2, 3), nullptr, [](bool, COLORREF) {}); }},
        {"file chooser",
         [] {
             qm::FileDialogRequest request;
             request.title = "Open";
             request.filter = "All files (*.*)|*.*||";
             request.initialFolder = "/";
             return qm::ShowFileChooserWindow(request, [](bool, const CString&) {});
         }},
        {"find box", [] { return qm::ShowFindReplaceWindow(qm::FindReplaceRequest{}, qm::FindReplaceActions{}); }},
        {"two message boxes",
         [] {
             const qm::MessageBoxRequest request{nullptr, "Save?", "Quillmere", MB_YESNOCANCEL};
             // The second box opens only if the first did, so a failure of either ends the child
             // with 3.
             return qm::ShowMessageBoxWindow(request, [](int) {}) && qm::ShowMessageBoxWindow(request, [](int) {});
         }},
    };
    // Each case gets a child process of its own, so the dialogs do not meet and the parent opens
    // no window that the fixture would count.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        ExpectExitWithItOpenIsClean(c.open);
    }
}

TEST_F(WindowTest, CreationSendsCreateAndSizeAndAFailedCreateLeavesNoWindow)
{
    LoggingWnd ok(log, "a");
    ASSERT_TRUE(ok.CreateEx(0, nullptr, "a", WS_CHILD, 0, 0, 30, 20, nullptr, 0));
    // Both messages are in the log without a pump, so creation sends them directly.
    EXPECT_EQ(log, (std::vector<std::string>{"a:create", "a:size 30x20"}));
    EXPECT_FALSE(ok.IsWindowVisible());

    LoggingWnd refused(log, "b");
    refused.createResult = -1;
    EXPECT_FALSE(refused.CreateEx(0, nullptr, "b", WS_CHILD | WS_VISIBLE, 0, 0, 30, 20, nullptr, 0));
    EXPECT_EQ(refused.m_hWnd, nullptr);
    // The one window left is ok; the refused one is gone although its OnCreate ran.
    EXPECT_EQ(qm::CountWindows(), 1u);
}

TEST_F(WindowTest, InvalidationPostsOnePaintWhileVisibleAndPaintingFillsThePicture)
{
    LoggingWnd w(log, "w", RGB(10, 20, 30));
    ASSERT_TRUE(w.CreateEx(0, nullptr, "w", WS_CHILD, 0, 0, 40, 10, nullptr, 0));
    log.clear();
    w.Invalidate();
    gui.Pump();
    EXPECT_TRUE(log.empty()) << "a hidden window is not painted";

    w.ShowWindow(SW_SHOW);
    RECT waiting{};
    // Takes the paint that showing the window caused, so the checks below start with nothing
    // waiting.
    gui.Pump();
    log.clear();
    EXPECT_FALSE(::GetUpdateRect(w.m_hWnd, &waiting, FALSE)) << "the paint after showing took it all";
    // The two rectangles join to 2,1,50,8, and the client width of 40 cuts the right edge to 40.
    const RECT part{2, 1, 5, 5}, other{30, 4, 50, 8};
    w.InvalidateRect(&part);
    w.InvalidateRect(&other);
    ASSERT_TRUE(::GetUpdateRect(w.m_hWnd, &waiting, FALSE));
    EXPECT_EQ(CRect(waiting), CRect(2, 1, 40, 8)) << "both, within the client area";
    w.Invalidate();
    gui.Pump();
    // The second pump would bring out a surplus paint; three invalidations must end in one.
    gui.Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"w:paint 40x10"}));
    EXPECT_FALSE(::GetUpdateRect(w.m_hWnd, &waiting, FALSE));
    EXPECT_TRUE(CRect(waiting).IsRectEmpty());
    // COLORREF is 0x00BBGGRR; the picture holds 0x00RRGGBB.
    EXPECT_EQ(PixelAt(qm::GetWindowPicture(w.m_hWnd), 39, 9), 0x0A141Eu);
}

TEST_F(WindowTest, ACompositionShowsChildrenOverTheirParent)
{
    LoggingWnd parent(log, "p", RGB(255, 0, 0));
    LoggingWnd child(log, "c", RGB(0, 255, 0));
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, nullptr, 0));
    ASSERT_TRUE(child.CreateEx(0, nullptr, "c", WS_CHILD | WS_VISIBLE, 5, 6, 4, 3, parent.m_hWnd, 0));
    gui.Pump();
    // The composed picture belongs to the caller, who destroys it below; the one from
    // GetWindowPicture is only borrowed.
    cairo_surface_t* screen = qm::ComposeWindowPicture(parent.m_hWnd);
    // The child covers x 5 to 8 and y 6 to 8, so the probes at x 4 and 9 lie just outside it and
    // those at 5 and 8 just inside.
    EXPECT_EQ(PixelAt(screen, 4, 6), 0xFF0000u);
    EXPECT_EQ(PixelAt(screen, 5, 6), 0x00FF00u);
    EXPECT_EQ(PixelAt(screen, 8, 8), 0x00FF00u);
    EXPECT_EQ(PixelAt(screen, 9, 8), 0xFF0000u);
    cairo_surface_destroy(screen);
}

TEST_F(WindowTest, DestroyingAParentDestroysItsChildrenAndTheirTimers)
{
    LoggingWnd parent(log, "p");
    LoggingWnd child(log, "c");
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_CHILD, 0, 0, 20, 20, nullptr, 0));
    ASSERT_TRUE(child.CreateEx(0, nullptr, "c", WS_CHILD, 0, 0, 5, 5, parent.m_hWnd, 0));
    // Counted beforehand and compared afterwards, so timers that the loop may already hold do not
    // matter.
    const std::size_t timers = GetGuiLoop().TimerCount();
    child.SetTimer(101, 10, nullptr);
    log.clear();
    parent.DestroyWindow();
    // The parent hears of its destruction before its child does.
    EXPECT_EQ(log, (std::vector<std::string>{"p:destroy", "c:destroy"}));
    // Both handles are cleared by the one call, so the destructors of the two objects find no
    // window left to destroy.
    EXPECT_EQ(child.m_hWnd, nullptr);
    EXPECT_EQ(parent.m_hWnd, nullptr);
    EXPECT_EQ(GetGuiLoop().TimerCount(), timers);
}

TEST_F(WindowTest, AStandInForANativeWindowLivesAsLongAsItHasChildren)
{
    HWND host = qm::WrapNativeWindow(0x4242);
    EXPECT_EQ(qm::WrapNativeWindow(0x4242), host);
    LoggingWnd w(log, "w");
    ASSERT_TRUE(w.CreateEx(0, nullptr, "w", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, host, 0));
    EXPECT_EQ(w.GetParent(), host);
    EXPECT_TRUE(w.IsWindowVisible());
    EXPECT_EQ(w.SetParent(nullptr), host);
    EXPECT_FALSE(IsWindow(host)) << "the stand-in went with its last child";
    EXPECT_EQ(w.GetParent(), nullptr);
    EXPECT_EQ(qm::CountWindows(), 1u);
    // The desktop no longer lists it: a search of the screen meets only w.
    EXPECT_EQ(WindowFromPoint(POINT{5, 5}), w.m_hWnd);
    // w covers 0 to 9 both ways, so this point lies outside it and no other window may answer.
    EXPECT_EQ(WindowFromPoint(POINT{50, 50}), nullptr);
}

TEST_F(WindowTest, TheCaptureGetsTheMouseOutsideItsWindowInItsOwnCoordinates)
{
    LoggingWnd a(log, "a");
    LoggingWnd b(log, "b");
    ASSERT_TRUE(a.CreateEx(0, nullptr, "a", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, nullptr, 0));
    ASSERT_TRUE(b.CreateEx(0, nullptr, "b", WS_CHILD | WS_VISIBLE, 100, 40, 50, 50, nullptr, 0));
    log.clear();
    qm::DeliverMouseButton(a.m_hWnd, POINT{10, 10}, MouseButton::Left, true);
    a.SetCapture();
    // Point 5,5 in b, whose corner is at 100,40, is 105,45 on the screen; a sits at the origin, so
    // it gets exactly those numbers while it holds the capture.
    qm::DeliverMouseMove(b.m_hWnd, POINT{5, 5});
    ReleaseCapture();
    qm::DeliverMouseMove(b.m_hWnd, POINT{6, 5});
    EXPECT_EQ(log, (std::vector<std::string>{"a:ldown 10,10", "a:move 105,45", "a:capturechanged", "b:move 6,5"}));
    // Lets the button up again, since the pressed state belongs to the window layer and not to
    // this window.
    qm::DeliverMouseButton(a.m_hWnd, POINT{10, 10}, MouseButton::Left, false);
    EXPECT_EQ(GetKeyState(VK_LBUTTON), 0);
}

TEST_F(WindowTest, ASecondPressSoonAndNearIsADoubleClickAndAThirdIsAPressAgain)
{
    LoggingWnd w(log, "w");
    ASSERT_TRUE(w.CreateEx(0, nullptr, "w", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, nullptr, 0));
    struct Press {
        ULONGLONG afterMs;
        POINT at;
        const char* expected;
    };
    // The rows mark the limits. A move of 2 pixels still pairs and one of 3 does not; 500 ms still
    // pairs and 501 does not. The third press comes soon and near, but the double click before it
    // used up the pair, so it counts as a first press.
    const Press presses[] = {
        {0, {10, 10}, "w:ldown 10,10"}, {100, {12, 9}, "w:ldbl 12,9"},  {100, {12, 9}, "w:ldown 12,9"},
        {501, {12, 9}, "w:ldown 12,9"}, {100, {15, 9}, "w:ldown 15,9"}, {500, {15, 9}, "w:ldbl 15,9"},
    };
    for (const Press& p : presses) {
        gui.clock.Advance(p.afterMs);
        log.clear();
        qm::DeliverMouseButton(w.m_hWnd, p.at, MouseButton::Left, true);
        qm::DeliverMouseButton(w.m_hWnd, p.at, MouseButton::Left, false);
        // One entry for the press and one for the release; the test must stop here otherwise, as
        // log[0] is read next.
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0], p.expected);
    }
}

// Presses that carry the display's times pair by those times, not by when
// a busy loop got round to them; the display's clock wraps at 2^32 ms.
TEST_F(WindowTest, PressesWithTheDisplaysTimesPairByThoseTimes)
{
    LoggingWnd w(log, "w");
    ASSERT_TRUE(w.CreateEx(0, nullptr, "w", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, nullptr, 0));
    struct Press {
        ULONGLONG handledAfterMs; // by the window layer's clock
        unsigned long displayTime;
        const char* expected;
    };
    // A display time of 0 means that none was given. The last row lies only 64 ms after 0x40 by
    // display time, but the press just before it had no time, so the 600 ms of the loop's clock
    // decide and the two do not pair.
    const Press presses[] = {
        {0, 1000, "w:ldown 10,10"},
        {2000, 1100, "w:ldbl 10,10"}, // handled late, pressed soon after
        {0, 1200, "w:ldown 10,10"},
        {0, 1701, "w:ldown 10,10"}, // handled at once, pressed too late
        {0, 0xFFFFFF00ul, "w:ldown 10,10"},
        {0, 0x40, "w:ldbl 10,10"}, // across the wrap, 320 ms apart
        {0, 0, "w:ldown 10,10"},
        {600, 0x80, "w:ldown 10,10"}, // one without a time: the loop's clock
    };
    for (const Press& p : presses) {
        gui.clock.Advance(p.handledAfterMs);
        log.clear();
        // The point stays the same throughout, so time alone decides between a press and a double
        // click.
        qm::DeliverMouseButton(w.m_hWnd, POINT{10, 10}, MouseButton::Left, true, p.displayTime);
        qm::DeliverMouseButton(w.m_hWnd, POINT{10, 10}, MouseButton::Left, false, p.displayTime);
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0], p.expected) << "pressed at " << p.displayTime;
    }
}

TEST_F(WindowTest, ALeaveIsPostedOnceWhenAskedForAndTheCursorFollowsThePointer)
{
    LoggingWnd a(log, "a");
    LoggingWnd b(log, "b");
    ASSERT_TRUE(a.CreateEx(0, nullptr, "a", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, nullptr, 0));
    ASSERT_TRUE(b.CreateEx(0, nullptr, "b", WS_CHILD | WS_VISIBLE, 60, 0, 50, 50, nullptr, 0));
    qm::DeliverMouseMove(a.m_hWnd, POINT{1, 1});
    // Asks for a single leave message for a; the request is used up once it is delivered.
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, a.m_hWnd, 0};
    TrackMouseEvent(&track);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW)) << "the default WM_SETCURSOR shows the arrow";
    gui.Pump();
    log.clear();
    // The pointer leaves a twice, yet one leave is logged. It stands last because it is posted and
    // waits for the pump, while the moves are delivered at once.
    qm::DeliverMouseMove(b.m_hWnd, POINT{1, 1});
    qm::DeliverMouseMove(a.m_hWnd, POINT{2, 2});
    qm::DeliverMouseMove(b.m_hWnd, POINT{1, 1});
    gui.Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"b:move 1,1", "a:move 2,2", "b:move 1,1", "a:leave"}));
    EXPECT_EQ(qm::GetPointerWindow(), b.m_hWnd);
    POINT screen;
    GetCursorPos(&screen);
    // b starts at x 60 and the pointer is at 1 inside it.
    EXPECT_EQ(screen.x, 61);
}

TEST_F(WindowTest, KeysGoToTheFocusWindowAndFocusMovesWithMessages)
{
    LoggingWnd a(log, "a");
    LoggingWnd b(log, "b");
    ASSERT_TRUE(a.CreateEx(0, nullptr, "a", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, nullptr, 0));
    ASSERT_TRUE(b.CreateEx(0, nullptr, "b", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, nullptr, 0));
    log.clear();
    a.SetFocus();
    // The third argument is the character: q gives a char message after the keydown, and 0 gives
    // none. 81 in the log is the code of Q.
    qm::DeliverKey('Q', true, 'q');
    qm::DeliverKey('Q', false, 0);
    b.SetFocus();
    qm::DeliverFocusLost();
    // With no focus window left, this key must not add anything to the log.
    qm::DeliverKey(VK_RETURN, true, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"a:setfocus", "a:keydown 81", "a:char q", "a:killfocus", "b:setfocus",
                                             "b:killfocus"}));
    EXPECT_EQ(GetFocus(), nullptr);
    // Releases Return, so that it does not stay recorded as held down.
    qm::DeliverKey(VK_RETURN, false, 0);
}

TEST_F(WindowTest, TheWheelGoesToTheWindowUnderThePointerWithItsDelta)
{
    LoggingWnd w(log, "w");
    ASSERT_TRUE(w.CreateEx(0, nullptr, "w", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, nullptr, 0));
    log.clear();
    // WHEEL_DELTA is 120; the negative value checks that the sign survives the way to the handler.
    qm::DeliverMouseWheel(w.m_hWnd, POINT{3, 3}, -WHEEL_DELTA);
    EXPECT_EQ(log, (std::vector<std::string>{"w:wheel -120"}));
}

TEST_F(WindowTest, ResizingKeepsThePictureWhereItOverlapsAndSendsSize)
{
    LoggingWnd w(log, "w", RGB(0, 0, 255));
    ASSERT_TRUE(w.CreateEx(0, nullptr, "w", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, nullptr, 0));
    // Paints the window blue first; without this there would be no picture for the resize to keep.
    gui.Pump();
    log.clear();
    // SWP_NOMOVE makes the two zeros irrelevant, and SWP_NOREDRAW keeps a new paint from covering
    // the old pixels that are checked below.
    w.SetWindowPos(nullptr, 0, 0, 20, 5, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
    EXPECT_EQ(log, (std::vector<std::string>{"w:size 20x5"}));
    cairo_surface_t* picture = qm::GetWindowPicture(w.m_hWnd);
    EXPECT_EQ(cairo_image_surface_get_width(picture), 20);
    // The old 10 x 10 and the new 20 x 5 areas share 10 x 5, so (9, 4) is the last pixel kept and
    // (10, 4) is new and white.
    EXPECT_EQ(PixelAt(picture, 9, 4), 0x0000FFu);
    EXPECT_EQ(PixelAt(picture, 10, 4), 0xFFFFFFu);
}

} // namespace
