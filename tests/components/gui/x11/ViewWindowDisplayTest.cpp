// The view window on an Xvfb of the test's own: its first show makes a
// framed top-level window of the display with the title and client size
// its inputs give, a click by xdotool reaches the view below in grid
// units, the window manager's close box hides it without destroying it,
// and a size another client gives the window becomes the view's area.
//
// The window layer keeps its display connection for the process, so this
// program holds only tests that want the display.

#include "../GuiFixture.h"

#include "components/gui/InstBitmapFile.h"
#include "components/gui/InstViewWindow.h"
#include "platform/GuiThread.h"
#include "platform/MessageLoop.h"
#include "platform/NativeWindows.h"
#include "platform/Window.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/ScopedXdgFolders.h"
#include "tests/support/TestXServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace qmtest {
namespace {

const TestXServer& Server()
{
    static const TestXServer server;
    return server;
}

// Runs the GUI loop until the condition holds; a bound on the wait, not a
// measurement.
bool PumpUntil(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < end)
        GetGuiLoop().Pump();
    return done();
}

class ViewWindowDisplayTest : public GuiTest {
protected:
    void SetUp() override
    {
        if (Server().Display().empty())
            GTEST_SKIP() << "Xvfb did not start";
        setenv("DISPLAY", Server().Display().c_str(), 1);
        StopGuiThread();
        ASSERT_NE(qm::OpenNativeWindows(), nullptr);
        m_display = XOpenDisplay(Server().Display().c_str());
        ASSERT_NE(m_display, nullptr);
        view = static_cast<CInstViewWindow*>(Add(CInstViewWindow::kTypeId));
        show = Feed(view, 0, voBoolean);
        width = Feed(view, 1, voInt);
        height = Feed(view, 2, voInt);
        resizable = Feed(view, 3, voBoolean);
        title = Feed(view, 4, voString);
        below = Probe();
        Link(view, 0, below, 0);
    }
    void TearDown() override
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    Window Native() { return view->GetWindow().GetSafeHwnd()->nativeId; }
    XWindowAttributes Attributes()
    {
        XSync(m_display, False);
        XWindowAttributes attributes{};
        XGetWindowAttributes(m_display, Native(), &attributes);
        return attributes;
    }
    std::string Title()
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(m_display, Native(), XInternAtom(m_display, "_NET_WM_NAME", False), 0, 1024, False,
                           AnyPropertyType, &type, &format, &count, &after, &data);
        std::string text = data ? std::string(reinterpret_cast<const char*>(data), count) : std::string();
        if (data)
            XFree(data);
        return text;
    }

    CInstViewWindow* view = nullptr;
    CValues *show = nullptr, *width = nullptr, *height = nullptr, *resizable = nullptr, *title = nullptr;
    CViewProbe* below = nullptr;
    Display* m_display = nullptr;
};

TEST_F(ViewWindowDisplayTest, AShownViewWindowIsAFramedWindowOfTheDisplay)
{
    ASSERT_NE(Native(), 0u) << "made on the display, since one is open";
    EXPECT_EQ(Attributes().map_state, IsUnmapped);
    show->truth = true;
    width->integer = 400;
    height->integer = 300;
    resizable->truth = true;
    title->text = "Scope \xE9";
    view->L2R_TriggerId(synth.NewRunTimeId(), 0);
    ASSERT_NE(Native(), 0u);
    ASSERT_TRUE(PumpUntil([&] { return Attributes().map_state == IsViewable; }));
    EXPECT_EQ(Attributes().width, 400);
    EXPECT_EQ(Attributes().height, 300);
    // Centred on the screen.
    EXPECT_EQ(Attributes().x, (DisplayWidth(m_display, 0) - 400) / 2);
    EXPECT_EQ(Attributes().y, (DisplayHeight(m_display, 0) - 300) / 2);
    EXPECT_FALSE(Attributes().override_redirect) << "the window manager frames it";
    EXPECT_EQ(Title(), "Scope \xC3\xA9");

    // A click at (80, 40) as a user makes it.
    Peer xdotool("xdotool mousemove --window " + std::to_string(Native()) + " 80 40 click 1");
    const auto press = [&] {
        return std::find_if(below->events.begin(), below->events.end(),
                            [](const CViewProbe::Seen& e) { return e.kind == CViewMouseEvent::leftPressed; });
    };
    ASSERT_TRUE(PumpUntil([&] { return xdotool.HasEnded() && press() != below->events.end(); }))
        << "events " << below->events.size() << ", xdotool ended " << xdotool.HasEnded();
    EXPECT_EQ(press()->point, PointF(10, 5));

    // Another client (a user dragging the frame) makes it 480 x 320.
    XResizeWindow(m_display, Native(), 480, 320);
    XFlush(m_display);
    ASSERT_TRUE(PumpUntil([&] {
        RECT client{};
        view->GetWindow().GetClientRect(&client);
        return client.right == 480 && client.bottom == 320;
    }));
    EXPECT_EQ(*view->R2L_GetViewArea(0, 0), RectF(0, 0, 60, 40));

    // The close box, as the window manager sends it.
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = Native();
    close.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    XSendEvent(m_display, Native(), False, NoEventMask, &close);
    XFlush(m_display);
    ASSERT_TRUE(PumpUntil([&] { return !view->IsVisible(); }));
    EXPECT_NE(view->GetWindow().GetSafeHwnd(), nullptr) << "hidden, not destroyed";
    EXPECT_TRUE(PumpUntil([&] { return Attributes().map_state == IsUnmapped; }));
}

// A picture another client offers on CLIPBOARD as image/png (xclip, with
// a PNG that ImageMagick drew) is what a paste into a bitmap component
// takes; once a text is there instead, a paste takes nothing.
TEST_F(ViewWindowDisplayTest, AnImageAnotherClientOffersIsPastedIntoABitmap)
{
    if (std::system("/usr/bin/convert -version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick is not installed";
    ScopedXdgFolders folders;
    const std::string png = folders.Path("offered.png");
    // 3 x 2: a red column, a green one and a half-transparent blue one.
    ASSERT_EQ(
        std::system(("/usr/bin/convert -size 1x2 xc:'#FF0000' xc:'#00FF00' xc:'#0000FF80' +append " + png).c_str()), 0);
    const Atom clipboard = XInternAtom(m_display, "CLIPBOARD", False);
    // An earlier owner is gone before the next one starts (a new client's
    // window may take the id of one that has gone).
    auto offer = [&](const std::string& command) {
        EXPECT_TRUE(PumpUntil([&] { return XGetSelectionOwner(m_display, clipboard) == None; }));
        auto xclip = std::make_unique<Peer>(command);
        EXPECT_TRUE(PumpUntil([&] { return XGetSelectionOwner(m_display, clipboard) != None; }));
        return xclip;
    };
    auto* bitmap = static_cast<CInstBitmapFile*>(Add(CInstBitmapFile::kTypeId));
    {
        const auto xclip = offer("xclip -selection clipboard -t image/png -i -quiet " + png);
        bitmap->L2R_TriggerId(synth.NewRunTimeId(), 2);
    }
    Gdiplus::Bitmap* pasted = bitmap->R2L_GetBitmap(synth.NewRunTimeId(), 0);
    ASSERT_NE(pasted, nullptr);
    ASSERT_EQ(pasted->GetWidth(), 3u);
    ASSERT_EQ(pasted->GetHeight(), 2u);
    const Gdiplus::ARGB expected[] = {0xFFFF0000, 0xFF00FF00, 0x800000FF};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            Gdiplus::Color c;
            pasted->GetPixel(x, y, &c);
            EXPECT_EQ(c.GetValue(), expected[x]) << x << ", " << y;
        }
    const auto text = offer("printf 'words' | xclip -selection clipboard -i -quiet");
    auto* other = static_cast<CInstBitmapFile*>(Add(CInstBitmapFile::kTypeId));
    other->L2R_TriggerId(synth.NewRunTimeId(), 2);
    EXPECT_EQ(other->R2L_GetBitmap(synth.NewRunTimeId(), 0), nullptr);
}

} // namespace
} // namespace qmtest
