#pragma once

// A fixture for the window layer's dialogs on a real display: an X server
// of the test program's own, the window layer connected to it, xdotool
// typing into and clicking on the dialog's windows, ImageMagick's import
// taking pictures of the screen, and the window layer's loop pumped by the
// test, which stands for the GUI thread.

#include "platform/GdiplusImage.h"
#include "platform/MessageLoop.h"
#include "platform/NativeWindows.h"
#include "platform/Window.h"
#include "tests/support/ScopedXdgFolders.h"
#include "tests/support/TestXServer.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

class DialogOnDisplay : public ::testing::Test {
protected:
    // One display for the whole program: the window layer keeps its connection.
    static const TestXServer& Server()
    {
        static const TestXServer server;
        return server;
    }

    void SetUp() override
    {
        if (Server().Display().empty())
            GTEST_SKIP() << "Xvfb did not start";
        setenv("DISPLAY", Server().Display().c_str(), 1);
        if (!qm::OpenNativeWindows())
            GTEST_SKIP() << "the window layer has no display in this process";
        // The test's thread pumps the loop, so it is the one that stands for the GUI thread.
        GetGuiLoop().Pump();
    }

    static std::string XdotoolCommand(const std::string& arguments)
    {
        return "DISPLAY=" + Server().Display() + " xdotool " + arguments;
    }
    void Xdotool(const std::string& arguments)
    {
        const std::string command = XdotoolCommand(arguments);
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        PumpFor(200);
    }
    void Keys(HWND window, const std::string& keys)
    {
        ASSERT_NE(window, nullptr);
        Xdotool("key --delay 30 --window " + std::to_string(window->nativeId) + " " + keys);
    }
    // Moves the pointer to a point of the window's client area and clicks there.
    void Click(HWND window, int x, int y, int count = 1)
    {
        RECT r{};
        ASSERT_TRUE(GetWindowRect(window, &r));
        Xdotool("mousemove " + std::to_string(r.left + x) + " " + std::to_string(r.top + y) + " click --repeat "
                + std::to_string(count) + " --delay 80 1");
    }
    // Runs the loop for a while, so that windows are mapped and drawn: a
    // bound on a wait, not a measurement.
    static void PumpFor(int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end)
            GetGuiLoop().Pump();
    }
    // Runs the loop until done says so, 20 s at most; false when it never did.
    static bool PumpUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < end)
            GetGuiLoop().Pump();
        return done();
    }
    // Whether the X server shows the native window (mapped, with every
    // ancestor): then what xdotool types into it reaches it. Any thread.
    static bool ShowsOnTheDisplay(unsigned long nativeId)
    {
        static std::mutex mutex;
        static Display* const probe = XOpenDisplay(Server().Display().c_str());
        std::lock_guard lock(mutex);
        XWindowAttributes a;
        return probe && nativeId && XGetWindowAttributes(probe, nativeId, &a) && a.map_state == IsViewable;
    }
    // Runs the loop until the window shows on the display, 20 s at most.
    static bool PumpUntilViewable(HWND window)
    {
        return window && PumpUntil([window] { return ShowsOnTheDisplay(window->nativeId); });
    }
    // Runs the loop until the screen shows the window as it is painted
    // (platform/Window.h), 20 s at most.
    static bool PumpUntilShown(HWND window)
    {
        return window && PumpUntil([window] { return qm::ShowsItsPicture(window); });
    }
    // One pixel of the screen as it shows now. The picture is kept in the
    // build folder under keptAs for a look when a check of it fails.
    static Gdiplus::ARGB ScreenPixel(POINT screen, const std::string& keptAs)
    {
        ScopedXdgFolders folders;
        const std::string shot = folders.Path("screen.png");
        const std::string command = "DISPLAY=" + Server().Display() + " import -window root " + shot;
        EXPECT_EQ(std::system(command.c_str()), 0);
        const std::u16string wide(shot.begin(), shot.end());
        Gdiplus::Bitmap picture(reinterpret_cast<const WCHAR*>(wide.c_str()));
        Gdiplus::Color c;
        picture.GetPixel(screen.x, screen.y, &c);
        std::error_code ignored;
        std::filesystem::copy_file(shot, std::string(QM_BINARY_DIR) + "/" + keptAs,
                                   std::filesystem::copy_options::overwrite_existing, ignored);
        return c.GetValue();
    }
};
