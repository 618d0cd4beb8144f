// qmedit under an X server of the test's own, driven with xdotool: it opens
// an example schematic (qmexample's wireless kind, which holds a module
// labelled Mix), a double click enters that module, a Ctrl+wheel notch
// zooms in at the pointer, and the window then shows what qmdraw draws of
// that module at that zoom and scroll position; closing the window ends the
// program with status 0.

#include "tests/tools/TestXServer.h"
#include "tests/tools/ToolTestFiles.h"

#include "engine/Synth.h"
#include "model/InstCustom.h"
#include "model/ModuleContents.h"
#include "model/ModuleRef.h"
#include "model/RunMode.h"
#include "tools/common/SchematicFiles.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// What the editor will show after entering: the first labelled module of
// the example's top module, its place there, its own zoom and scroll.
struct Target {
    std::string label;
    RectF rect; // grid units in the top module
    float topZoom = 8, zoom = 8;
    PointF topOffset, offset;
};

Target FindTarget(const std::string& path)
{
    SetRunMode(0);
    CSynth engine;
    CInstCustom* top = LoadToolModuleFile(engine, path);
    Target t;
    for (int i = 0; top && i < top->GetContents().GetComponentCount(); ++i) {
        CInst* c = top->GetContents().GetComponent(i);
        if (c && c->IsModule() && !c->GetLabel().IsEmpty()) {
            auto* inner = static_cast<CInstCustom*>(c);
            t.label = c->GetLabel().GetString();
            t.rect = CModuleRef(c).GetGridRect();
            t.topZoom = top->GetZoom();
            t.topOffset = PointF(std::round(top->GetViewOffset().X), std::round(top->GetViewOffset().Y));
            t.zoom = inner->GetZoom();
            t.offset = PointF(std::round(inner->GetViewOffset().X), std::round(inner->GetViewOffset().Y));
            break;
        }
    }
    engine.SetClosing(true);
    return t;
}

class Qmedit : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (x.Display().empty())
            GTEST_SKIP() << "Xvfb did not start";
        display = XOpenDisplay(x.Display().c_str());
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override
    {
        if (editor > 0) {
            kill(editor, SIGTERM);
            waitpid(editor, nullptr, 0);
        }
        if (display)
            XCloseDisplay(display);
    }

    void Start(const std::string& schematic)
    {
        editor = fork();
        if (editor == 0) {
            setenv("DISPLAY", x.Display().c_str(), 1);
            const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
            execl(QMEDIT, QMEDIT, schematic.c_str(), "--size", size.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // The window appears once the schematic is loaded.
        for (int attempt = 0; attempt < 600 && !window; ++attempt) {
            const ShellResult found = RunShell(Xdotool("search --name '^qmedit'"), folder);
            if (found.status == 0)
                window = std::stoul(found.out);
            else
                usleep(100 * 1000);
        }
    }

    std::string Xdotool(const std::string& arguments) const
    {
        return "DISPLAY=" + x.Display() + " xdotool " + arguments;
    }

    void Do(const std::string& arguments)
    {
        const ShellResult run = RunShell(Xdotool(arguments), folder);
        ASSERT_EQ(run.status, 0) << arguments << ": " << run.err;
    }

    // The window as the display shows it, as a PNG.
    void Screenshot(const std::string& path)
    {
        XImage* image = XGetImage(display, window, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
        cairo_surface_flush(surface);
        for (int y = 0; y < kHeight; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface)
                                                         + y * cairo_image_surface_get_stride(surface));
            for (int px = 0; px < kWidth; ++px)
                row[px] = static_cast<std::uint32_t>(XGetPixel(image, px, y)) & 0xFFFFFF;
        }
        cairo_surface_mark_dirty(surface);
        cairo_surface_write_to_png(surface, path.c_str());
        cairo_surface_destroy(surface);
        XDestroyImage(image);
    }

    // Asks the window to close, as a window manager's close button does.
    void Close()
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
    }

    TestXServer x;
    TempFolder folder;
    Display* display = nullptr;
    pid_t editor = -1;
    unsigned long window = 0;
};

TEST_F(Qmedit, ADoubleClickEntersAModuleAndCtrlWheelZoomsItAsQmdrawDrawsIt)
{
    const std::string schematic = folder / "wireless.qms";
    const ShellResult made = RunShell(std::string(QMEXAMPLE) + " --kind wireless " + schematic, folder);
    ASSERT_EQ(made.status, 0) << made.err;
    const Target target = FindTarget(schematic);
    ASSERT_FALSE(target.label.empty()) << "the example holds a labelled module";
    Start(schematic);
    ASSERT_NE(window, 0u) << "qmedit showed no window";

    // A double click in the middle of the module's box.
    const int cx = static_cast<int>((target.rect.X + target.rect.Width / 2) * target.topZoom - target.topOffset.X);
    const int cy = static_cast<int>((target.rect.Y + 1) * target.topZoom - target.topOffset.Y);
    Do("mousemove --window " + std::to_string(window) + " " + std::to_string(cx) + " " + std::to_string(cy)
       + " click --repeat 2 --delay 60 1");
    // A Ctrl+wheel notch at the point p: the zoom becomes ceil(1.2 z) and the
    // grid point under p comes to the centre c, no offset below 0.
    const int px = 200, py = 150;
    Do("mousemove --window " + std::to_string(window) + " " + std::to_string(px) + " " + std::to_string(py)
       + " keydown ctrl click 4 keyup ctrl");
    const float z = target.zoom, zoomed = std::ceil(z * 1.2f);
    const float ox = std::max(std::round((target.offset.X + px) * zoomed / z) - kWidth / 2, 0.0f);
    const float oy = std::max(std::round((target.offset.Y + py) * zoomed / z) - kHeight / 2, 0.0f);

    const std::string reference = folder / "reference.png";
    char zoomText[32], windowText[32], offsetText[64];
    std::snprintf(zoomText, sizeof zoomText, "%g", zoomed);
    std::snprintf(windowText, sizeof windowText, "%dx%d", kWidth, kHeight);
    std::snprintf(offsetText, sizeof offsetText, "%g,%g", ox, oy);
    const ShellResult drawn =
        RunShell(std::string(QMDRAW) + " " + schematic + " " + reference + " --module '" + target.label + "' --zoom "
                     + zoomText + " --window " + windowText + " --offset " + offsetText,
                 folder);
    ASSERT_EQ(drawn.status, 0) << drawn.err;

    // The editor paints as soon as it has handled the events; wait for it.
    const std::string shot = folder / "qmedit.png";
    bool same = false;
    for (int attempt = 0; attempt < 100 && !same; ++attempt) {
        usleep(200 * 1000);
        Screenshot(shot);
        same = SamePixels(shot, reference);
    }
    EXPECT_TRUE(SamePixels(shot, reference)) << "zoom " << zoomed << ", offset " << ox << "," << oy;

    Close();
    int status = -1;
    ASSERT_EQ(waitpid(editor, &status, 0), editor);
    editor = -1;
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "closing the window ends qmedit cleanly";
}

} // namespace
