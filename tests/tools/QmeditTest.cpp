// qmedit under an X server of the test's own, driven with xdotool: it opens
// an example schematic (qmexample's wireless kind, which holds a module
// labelled Mix), a double click enters that module, a Ctrl+wheel notch
// zooms in at the pointer, and the window then shows what qmdraw draws of
// that module at that zoom and scroll position; closing the window ends the
// program with status 0. Edits made in it (moves, links dragged and bent,
// Ruby and DSP code typed into their components) are saved, recovered and
// run.

#include "tests/tools/MonoSamples.h"
#include "tests/tools/QmeditLayout.h"
#include "tests/tools/TestXServer.h"
#include "tests/tools/ToolTestFiles.h"

#include "engine/Synth.h"
#include "model/InstCustom.h"
#include "model/Link.h"
#include "model/LinkRef.h"
#include "model/ModuleContents.h"
#include "model/ModuleRef.h"
#include "model/RunMode.h"
#include "platform/Menu.h"
#include "ruby/InstRubyEdit.h"
#include "sound/InstStreamCode.h"
#include "tools/common/SchematicFiles.h"

#include "tests/tools/QmeditSession.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// What the editor will show after entering: the first labelled module of
// the example's top module (or its first component labelled label), its
// place there, its own zoom and scroll.
struct Target {
    std::string label;
    RectF rect; // grid units in the top module
    float topZoom = 8, zoom = 8;
    PointF topOffset, offset;
};

// Loads a module file and hands its top module's components to look until
// it answers true.
template <class Look>
void LookInTopModule(const std::string& path, Look look)
{
    SetRunMode(0);
    CSynth engine;
    CInstCustom* top = LoadToolModuleFile(engine, path);
    for (int i = 0; top && i < top->GetContents().GetComponentCount(); ++i) {
        CInst* c = top->GetContents().GetComponent(i);
        if (c && look(*top, *c))
            break;
    }
    engine.SetClosing(true);
}

Target FindTarget(const std::string& path, const char* label = nullptr)
{
    Target t;
    LookInTopModule(path, [&](CInstCustom& top, CInst& c) {
        if (!(label ? c.GetLabel() == label : c.IsModule() && !c.GetLabel().IsEmpty()))
            return false;
        t.label = c.GetLabel().GetString();
        t.rect = CModuleRef(&c).GetGridRect();
        t.topZoom = top.GetZoom();
        t.topOffset = PointF(std::round(top.GetViewOffset().X), std::round(top.GetViewOffset().Y));
        if (c.IsModule()) {
            auto& inner = static_cast<CInstCustom&>(c);
            t.zoom = inner.GetZoom();
            t.offset = PointF(std::round(inner.GetViewOffset().X), std::round(inner.GetViewOffset().Y));
        }
        return true;
    });
    return t;
}

// A window point on the target module's box in the top module: across its
// middle, one unit below its top.
std::pair<int, int> PointOnModule(const Target& t)
{
    return {static_cast<int>((t.rect.X + t.rect.Width / 2) * t.topZoom - t.topOffset.X),
            static_cast<int>((t.rect.Y + 1) * t.topZoom - t.topOffset.Y)};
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

    // errors: a file that takes qmedit's standard error, or none.
    void Start(const std::string& schematic, const std::string& errors = std::string())
    {
        window = 0;
        editor = fork();
        if (editor == 0) {
            if (!errors.empty() && !std::freopen(errors.c_str(), "w", stderr))
                _exit(126);
            setenv("DISPLAY", x.Display().c_str(), 1);
            // The user's folders, the recovery copies among them, are the test's.
            setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
            const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
            execl(QMEDIT, QMEDIT, schematic.c_str(), "--size", size.c_str(), "--recovery-seconds", "1",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        // The window appears once the schematic is loaded.
        for (int attempt = 0; attempt < 600 && !window; ++attempt) {
            const ShellResult found = RunShell(Xdotool("search --name '^qmedit( - .*)?$'"), folder);
            if (found.status == 0)
                window = std::stoul(found.out);
            else
                usleep(100 * 1000);
        }
    }

    // qmexample's wireless example, which holds a labelled module.
    std::string MakeExample()
    {
        const std::string schematic = folder / "wireless.qms";
        const ShellResult made = RunShell(std::string(QMEXAMPLE) + " --kind wireless " + schematic, folder);
        EXPECT_EQ(made.status, 0) << made.err;
        return schematic;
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

    // Asks test every 200 ms, for at most 30 s, until it holds.
    template <class Test>
    bool WaitFor(Test test)
    {
        for (int attempt = 0; attempt < 150; ++attempt) {
            if (test())
                return true;
            usleep(200 * 1000);
        }
        return test();
    }

    // Drags the target module the given number of grid units to the right.
    void DragRight(const Target& target, int units)
    {
        const auto [cx, cy] = PointOnModule(target);
        const int dx = static_cast<int>(units * target.topZoom);
        const std::string at = "mousemove --window " + std::to_string(window) + " ";
        Do(at + std::to_string(cx) + " " + std::to_string(cy) + " mousedown 1 " + at + std::to_string(cx + dx) + " "
           + std::to_string(cy) + " mouseup 1");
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

    // Waits for the window to show what reference holds; the last
    // screenshot stays at shot.
    ::testing::AssertionResult ShowsAsDrawn(const std::string& shot, const std::string& reference)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            usleep(200 * 1000);
            Screenshot(shot);
            if (SamePixels(shot, reference))
                return ::testing::AssertionSuccess();
        }
        return SamePixels(shot, reference);
    }

    // The whole screen (menus and tooltips included) under the name when
    // the test has failed so far.
    void KeepScreenOnFailure(const std::string& name)
    {
        if (HasFailure())
            KeepScreen(x, folder, name);
    }

    // Closes the window (a question whether to save answered Don't Save)
    // and waits for qmedit to end: its exit status, -1 when it did not
    // exit by itself.
    int CloseAndWait()
    {
        Close();
        const int status = WaitForExitDiscarding(display, window, editor, x.Display());
        editor = -1;
        return status;
    }

    TestXServer x;
    TempFolder folder;
    Display* display = nullptr;
    pid_t editor = -1;
    unsigned long window = 0;
};

TEST_F(Qmedit, ADoubleClickEntersAModuleAndCtrlWheelZoomsItAsQmdrawDrawsIt)
{
    const std::string schematic = MakeExample();
    const Target target = FindTarget(schematic);
    ASSERT_FALSE(target.label.empty()) << "the example holds a labelled module";
    Start(schematic);
    ASSERT_NE(window, 0u) << "qmedit showed no window";

    // A double click in the middle of the module's box.
    const auto [cx, cy] = PointOnModule(target);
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
    EXPECT_TRUE(ShowsAsDrawn(shot, reference)) << "zoom " << zoomed << ", offset " << ox << "," << oy;

    EXPECT_EQ(CloseAndWait(), 0) << "closing the window ends qmedit cleanly";
}

// The recovery copies below a folder, and any file left beside them.
std::vector<std::filesystem::path> FilesBelow(const std::filesystem::path& top)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(top, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->is_regular_file())
            files.push_back(it->path());
    return files;
}

TEST_F(Qmedit, AfterACrashTheRecoveryCopyOfAnEditIsOfferedBackAndOpens)
{
    const std::string schematic = MakeExample();
    const Target target = FindTarget(schematic);
    ASSERT_FALSE(target.label.empty());
    Start(schematic);
    ASSERT_NE(window, 0u) << "qmedit showed no window";
    // Drag the module three grid units right: one change.
    DragRight(target, 3);
    // The copy appears within the recovery period (1 s here), written
    // beside as a temporary file and renamed: the crash comes once the copy
    // alone is there and holds the drag, and nothing is left to write.
    std::vector<std::filesystem::path> files;
    const auto holdsTheDrag = [&] {
        files = FilesBelow(folder.path / "data");
        if (files.size() != 1 || files[0].string().find(".tmp-") != std::string::npos)
            return false;
        const Target written = FindTarget(files[0].string());
        return written.rect.X == target.rect.X + 3;
    };
    ASSERT_TRUE(WaitFor(holdsTheDrag)) << files.size() << " files: one recovery copy holding the drag";
    kill(editor, SIGKILL);
    waitpid(editor, nullptr, 0);
    editor = -1;
    files = FilesBelow(folder.path / "data");
    ASSERT_EQ(files.size(), 1u);
    const std::string copy = folder / "copy.qms";
    std::filesystem::copy_file(files[0], copy);

    // The copy holds the module where the drag left it.
    const Target moved = FindTarget(copy);
    EXPECT_EQ(moved.rect.X, target.rect.X + 3);
    EXPECT_EQ(moved.rect.Y, target.rect.Y);

    // Started again, qmedit offers the copy (no one answers: its default,
    // yes) and shows what qmdraw draws of it.
    Start(schematic);
    ASSERT_NE(window, 0u) << "qmedit showed no window the second time";
    const std::string reference = folder / "reference.png";
    char offsetText[64];
    std::snprintf(offsetText, sizeof offsetText, "%g,%g", moved.topOffset.X, moved.topOffset.Y);
    const ShellResult drawn =
        RunShell(std::string(QMDRAW) + " " + copy + " " + reference + " --zoom "
                     + std::to_string(static_cast<int>(moved.topZoom)) + " --window " + std::to_string(kWidth) + "x"
                     + std::to_string(kHeight) + " --offset " + offsetText,
                 folder);
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    const std::string shot = folder / "recovered.png";
    EXPECT_TRUE(ShowsAsDrawn(shot, reference));

    // The recovered schematic is in the copy alone (it was not saved): a
    // clean close keeps the copy, which still holds the moved module.
    EXPECT_EQ(CloseAndWait(), 0);
    files = FilesBelow(folder.path / "data");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(FindTarget(files[0].string()).rect.X, target.rect.X + 3);
}

// Where the Ruby component of qmexample's transposer shows in the window,
// found on the screen from its body's top edge, the one row of body colour
// (0x600000) above everything else: the body's left and right ends there
// give the zoom (the body is W + 2 = 42 grid units wide) and its place.
struct RubyOnScreen {
    float z = 0;
    int left = 0, top = 0; // the body's top-left pixel
    static constexpr float kCodeWidth = 40, kCodeHeight = 25, kStatusPane = 6;
    // A pixel of the code view, grid units (gx, gy) into it.
    std::pair<int, int> CodeView(float gx, float gy) const
    {
        return {left + static_cast<int>((1 + gx) * z), top + static_cast<int>((0.4f + gy) * z)};
    }
    // The status text area, inset by a pixel on each side, left of the
    // ON/OFF tab in its bottom-right corner.
    RECT StatusText() const
    {
        const int x = left + static_cast<int>(z) + 1;
        const int y = top + static_cast<int>((0.4f + kCodeHeight - kStatusPane + 0.5f) * z) + 1;
        return RECT{x, y, x + static_cast<int>((kCodeWidth - 4) * z),
                    top + static_cast<int>((0.4f + kCodeHeight) * z) - 1};
    }
};

bool IsBody(unsigned long pixel)
{
    return (pixel & 0xFFFFFF) == 0x600000;
}

class QmeditRuby : public Qmedit {
protected:
    XImage* Grab() { return XGetImage(display, window, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap); }
    bool FindRuby(RubyOnScreen& found)
    {
        XImage* image = Grab();
        if (!image)
            return false;
        bool ok = false;
        for (int y = 0; y < kHeight && !ok; ++y) {
            int first = -1, last = -1;
            for (int x = 0; x < kWidth; ++x)
                if (IsBody(XGetPixel(image, x, y))) {
                    first = first < 0 ? x : first;
                    last = x;
                }
            if (first >= 0 && last - first > 100) {
                found.left = first;
                found.top = y;
                found.z = static_cast<float>(last - first + 1) / 42.0f;
                ok = true;
            }
        }
        XDestroyImage(image);
        return ok;
    }
    // The pixels of the status text area: how many are text of the result
    // colour (grey, darker than the centred message's 0xB4B4B4) and how
    // many red (the error text, 0x600000, on white).
    struct Pane {
        int grey = 0, red = 0;
    };
    Pane ReadPane(const RubyOnScreen& ruby)
    {
        Pane pane;
        XImage* image = Grab();
        if (!image)
            return pane;
        const RECT r = ruby.StatusText();
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                const int red = static_cast<int>((p >> 16) & 0xFF), green = static_cast<int>((p >> 8) & 0xFF),
                          blue = static_cast<int>(p & 0xFF);
                if (red < 0x90 && std::abs(red - green) < 12 && std::abs(green - blue) < 12)
                    ++pane.grey;
                else if (red > green + 0x30 && green < 0x90 && std::abs(green - blue) < 12)
                    ++pane.red;
            }
        XDestroyImage(image);
        return pane;
    }
    void ClickAt(std::pair<int, int> at)
    {
        Do("mousemove --window " + std::to_string(window) + " " + std::to_string(at.first) + " "
           + std::to_string(at.second) + " click 1");
    }
    void Type(const std::string& text) { Do("type --delay 40 '" + text + "'"); }
    // qmedit showing qmexample's transposer, written to schematic, and
    // where its Ruby component lies.
    void OpenTransposer(const std::string& schematic, RubyOnScreen& ruby)
    {
        const ShellResult made = RunShell(std::string(QMEXAMPLE) + " --kind rubytranspose " + schematic, folder);
        ASSERT_EQ(made.status, 0) << made.err;
        Start(schematic);
        ASSERT_NE(window, 0u) << "qmedit showed no window";
        ASSERT_TRUE(WaitFor([&] { return FindRuby(ruby); })) << "the Ruby component is on the screen";
    }
    // The window's title as the X server holds it.
    std::string Title()
    {
        std::string name = RunShell(Xdotool("getwindowname " + std::to_string(window)), folder).out;
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
            name.pop_back();
        return name;
    }
    bool TitleShowsModified()
    {
        const std::string title = Title();
        return title.size() > 2 && title.compare(title.size() - 2, 2, " *") == 0;
    }
    // The status pane's top edge on the screen, in grid units below the
    // component's top: the first pixel of body colour in the code area's
    // column just right of its left edge (left of the code's text); -1
    // when there is none.
    float DividerAt(const RubyOnScreen& ruby)
    {
        XImage* image = Grab();
        if (!image)
            return -1.0f;
        const int x = ruby.left + static_cast<int>(ruby.z) + 2;
        const int top = ruby.top + static_cast<int>(std::ceil(0.4f * ruby.z)) + 2;
        const int bottom = std::min(kHeight, ruby.top + static_cast<int>((0.4f + RubyOnScreen::kCodeHeight) * ruby.z));
        float found = -1.0f;
        for (int y = top; y < bottom && found < 0.0f; ++y)
            if (IsBody(XGetPixel(image, x, y)))
                found = (static_cast<float>(y - ruby.top) - 0.4f * ruby.z) / ruby.z;
        XDestroyImage(image);
        return found;
    }
};

TEST_F(QmeditRuby, CodeTypedIntoTheRubyComponentRunsUndoRunsTheOldCodeAndASyntaxErrorShowsInTheStatusPane)
{
    const std::string schematic = folder / "ruby.qms";
    const ShellResult made = RunShell(std::string(QMEXAMPLE) + " --kind rubytranspose " + schematic, folder);
    ASSERT_EQ(made.status, 0) << made.err;
    // The code the test types writes what it computes to this file.
    const std::string out = folder / "ruby.out";
    setenv("QM_RUBY_OUT", out.c_str(), 1);
    Start(schematic);
    unsetenv("QM_RUBY_OUT");
    ASSERT_NE(window, 0u) << "qmedit showed no window";
    RubyOnScreen ruby;
    ASSERT_TRUE(WaitFor([&] { return FindRuby(ruby); })) << "the Ruby component is on the screen";
    ASSERT_GT(ruby.z, 2.0f);
    const std::pair<int, int> empty{kWidth - 10, kHeight - 10}; // the schematic beside the component
    auto fileHolds = [&](const char* text) { return WaitFor([&] { return ReadWholeFile(out) == text; }); };

    // A press in the code view opens the editor; a new last line writes 42.
    ClickAt(ruby.CodeView(2, 1));
    usleep(500 * 1000);
    Do("key ctrl+End Return");
    Type("File.write(ENV[\"QM_RUBY_OUT\"], 6 * 7)");
    EXPECT_TRUE(fileHolds("42")) << "the code ran as it was typed";
    ClickAt(empty); // ends the edit: one step to undo
    EXPECT_TRUE(WaitFor([&] { return ReadPane(ruby).grey > 10; })) << "the result text shows in the status pane";
    EXPECT_EQ(ReadPane(ruby).red, 0);

    // A second edit writes 48; Ctrl+Z in the schematic brings back the code
    // that writes 42, and it runs.
    ClickAt(ruby.CodeView(2, 1));
    usleep(500 * 1000);
    Do("key ctrl+End BackSpace BackSpace");
    Type("8)");
    EXPECT_TRUE(fileHolds("48"));
    ClickAt(empty);
    usleep(500 * 1000);
    Do("key ctrl+z");
    EXPECT_TRUE(fileHolds("42")) << "undo ran the old code again";

    // A syntax error on a new last line shows in red in the status pane;
    // qmedit goes on answering, and deleting the line mends it.
    ClickAt(ruby.CodeView(2, 1));
    usleep(500 * 1000);
    Do("key ctrl+End Return");
    Type(")");
    EXPECT_TRUE(WaitFor([&] { return ReadPane(ruby).red > 10; })) << "the error text shows in the status pane";
    const std::string shot = folder / "ruby-error.png";
    Screenshot(shot);
    Do("key BackSpace BackSpace");
    ClickAt(empty);
    EXPECT_TRUE(WaitFor([&] { return ReadPane(ruby).red == 0; })) << "the mended code has no error";
    const ShellResult name = RunShell(Xdotool("getwindowname " + std::to_string(window)), folder);
    EXPECT_EQ(name.status, 0) << "the window still answers";

    EXPECT_EQ(CloseAndWait(), 0);
}

// The live editor's window on the display: the child of qmedit's schematic
// window, as the X server places it.
bool FindLiveEditor(Display* display, Window top, RECT& placed)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    bool found = false;
    std::vector<Window> level{top};
    // The schematic window is the top window's child, the editor its child;
    // the toolbox's panes are the toolbox's children.
    for (int depth = 0; depth < 2 && !level.empty(); ++depth) {
        std::vector<Window> next;
        for (Window w : level)
            if (XQueryTree(display, w, &root, &parent, &children, &count)) {
                next.insert(next.end(), children, children + count);
                XFree(children);
            }
        level = next;
    }
    for (Window w : level) {
        XWindowAttributes a;
        if (XGetWindowAttributes(display, w, &a) && a.map_state == IsViewable) {
            Window child = 0;
            int x = 0, y = 0;
            XTranslateCoordinates(display, w, top, 0, 0, &x, &y, &child);
            if (x >= kWidth)
                continue; // a pane of the toolbox, right of the schematic
            placed = RECT{x, y, x + a.width, y + a.height};
            found = true;
        }
    }
    return found;
}

// Opening the live editor paints nothing white outside it: the code view's
// white belongs inside the editor's window, and a strip of it drawn out of
// place above-left of the editor (the code view moved twice by the partial
// redraw's offset) is a fault. Outside the editor and the body's top-right
// corner, where the snippets button slides away, no pixel that was not white
// before turns white. (Components of the example that overlap the Ruby
// component's rectangle lose what the partial redraw covers; that is not
// white.)
TEST_F(QmeditRuby, OpeningTheLiveEditorPaintsNoCodeViewOutsideIt)
{
    const std::string schematic = folder / "ruby.qms";
    RubyOnScreen ruby;
    ASSERT_NO_FATAL_FAILURE(OpenTransposer(schematic, ruby));
    usleep(500 * 1000);
    const std::string beforeShot = folder / "before-editor.png";
    Screenshot(beforeShot);
    XImage* before = Grab();
    ASSERT_NE(before, nullptr);

    ClickAt(ruby.CodeView(2, 1));
    RECT editor{};
    ASSERT_TRUE(WaitFor([&] { return FindLiveEditor(display, window, editor); })) << "the live editor opened";
    // The body's top-right corner, where the button slides: 4 z wide, 3 z high.
    const int z = static_cast<int>(std::ceil(ruby.z));
    const RECT corner{editor.right - 4 * z - 2, 0, kWidth, editor.top + 3 * z};
    auto whitened = [&] {
        XImage* after = Grab();
        if (!after)
            return -1;
        int count = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const bool inEditor = x >= editor.left && x < editor.right && y >= editor.top && y < editor.bottom;
                const bool inCorner = x >= corner.left && y < corner.bottom;
                if (!inEditor && !inCorner && (XGetPixel(after, x, y) & 0xFFFFFF) == 0xFFFFFF
                    && (XGetPixel(before, x, y) & 0xFFFFFF) != 0xFFFFFF)
                    ++count;
            }
        XDestroyImage(after);
        return count;
    };
    // Let the opening's drawing settle, then the picture must hold.
    usleep(1000 * 1000);
    const int changed = whitened();
    const std::string afterShot = folder / "after-editor.png";
    Screenshot(afterShot);
    EXPECT_EQ(changed, 0) << "pixels turned white outside the live editor";
    XDestroyImage(before);
    KeepPictureOnFailure(beforeShot, "live-editor-before.png");
    KeepPictureOnFailure(afterShot, "live-editor-after.png");
}

// The Ruby component of a recovery copy: its input count and its status
// pane's stored height; -1 inputs when the copy holds none.
std::pair<int, float> RubyInCopy(const std::string& path)
{
    SetRunMode(0);
    CSynth engine;
    CInstCustom* top = LoadToolModuleFile(engine, path);
    std::pair<int, float> found{-1, 0.0f};
    std::vector<CInstCustom*> modules{top};
    while (!modules.empty() && found.first < 0) {
        CInstCustom* module = modules.back();
        modules.pop_back();
        for (int i = 0; module && i < module->GetContents().GetComponentCount(); ++i) {
            CInst* c = module->GetContents().GetComponent(i);
            if (c && c->GetTypeId() == CInstRubyEdit::kTypeId) {
                const auto* ruby = static_cast<CInstRubyEdit*>(c);
                found = {ruby->GetInputCount(), ruby->GetStoredStatusPaneHeight()};
            } else if (c && c->IsModule()) {
                modules.push_back(static_cast<CInstCustom*>(c));
            }
        }
    }
    engine.SetClosing(true);
    return found;
}

// The gestures on the body under a real pointer: dragging the status pane's
// divider three units up makes the pane three units taller (6 -> 9), and
// dragging the input box two grid units down adds an input; the recovery
// copy that qmedit writes after a later change holds both.
TEST_F(QmeditRuby, DraggingTheDividerResizesTheStatusPaneAndTheInputBoxAddsAnInput)
{
    const std::string schematic = folder / "ruby.qms";
    const ShellResult made = RunShell(std::string(QMEXAMPLE) + " --kind rubytranspose " + schematic, folder);
    ASSERT_EQ(made.status, 0) << made.err;
    const std::pair<int, float> initial = RubyInCopy(schematic);
    ASSERT_EQ(initial.first, 1);
    ASSERT_EQ(initial.second, RubyOnScreen::kStatusPane);
    Start(schematic);
    ASSERT_NE(window, 0u) << "qmedit showed no window";
    RubyOnScreen ruby;
    ASSERT_TRUE(WaitFor([&] { return FindRuby(ruby); }));
    const float z = ruby.z;
    // The component's place: the body's top edge lies 0.4 units above it.
    const float px = static_cast<float>(ruby.left), py = static_cast<float>(ruby.top) + 0.4f * z;
    const auto at = [&](float gx, float gy) {
        return std::to_string(static_cast<int>(std::lround(px + gx * z))) + " "
               + std::to_string(static_cast<int>(std::lround(py + gy * z)));
    };
    const std::string w = std::to_string(window);
    const auto drag = [&](float gx, float fromY, float toY) {
        Do("mousemove --window " + w + " " + at(gx, fromY) + " mousedown 1 sleep 0.2 mousemove --window " + w + " "
           + at(gx, (fromY + toY) / 2.0f) + " sleep 0.2 mousemove --window " + w + " " + at(gx, toY)
           + " sleep 0.2 mouseup 1");
    };
    // The divider: half a unit high, where the status pane begins; the pane
    // reaches from the pointer to the body's bottom.
    const float divider = RubyOnScreen::kCodeHeight - RubyOnScreen::kStatusPane;
    drag(20.0f, divider + 0.25f, divider - 3.0f);
    // The input box of one input spans rows 2.25 to 3.25, left of the body.
    drag(0.0f, 2.75f, 4.75f);
    // Moving the MIDI input three units down is one change more after both
    // gestures, so qmedit writes a recovery copy of the schematic as it
    // then stands.
    const Target port = FindTarget(schematic, "MIDI");
    ASSERT_EQ(port.label, "MIDI");
    const auto [mx, my] = PointOnModule(port);
    Do("mousemove --window " + w + " " + std::to_string(mx) + " " + std::to_string(my)
       + " mousedown 1 mousemove --window " + w + " " + std::to_string(mx) + " "
       + std::to_string(my + static_cast<int>(3 * port.topZoom)) + " mouseup 1");
    // The pointer and the body's edge found on the screen lie on whole
    // pixels: the pane's height is 9 within two pixels.
    const float slack = 2.0f / z;
    std::pair<int, float> copy{-1, 0.0f};
    EXPECT_TRUE(WaitFor([&] {
        // A copy being written is a temporary file renamed into place: it
        // may be gone by the time it is read, so only a finished copy counts
        // and a read that loses the race is tried again.
        const std::vector<std::filesystem::path> files = FilesBelow(folder.path / "data");
        copy = {-1, 0.0f};
        if (files.size() == 1 && files[0].filename().string().find(".tmp-") == std::string::npos) {
            try {
                copy = RubyInCopy(files[0].string());
            } catch (const std::exception&) {
                return false;
            }
        }
        return copy.first == 2 && std::fabs(copy.second - (RubyOnScreen::kStatusPane + 3.0f)) <= slack;
    }));
    EXPECT_EQ(copy.first, 2) << "one input added";
    EXPECT_NEAR(copy.second, RubyOnScreen::kStatusPane + 3.0f, slack) << "the pane three units taller";
}

// A message box that Ruby code asks for is a window of its own on the
// display; Return there answers with its default button, Yes, and
// messageBoxFinished gets the box's id and "yes".
TEST_F(QmeditRuby, AMessageBoxOfRubyCodeIsAWindowWhoseAnswerReachesMessageBoxFinished)
{
    const std::string out = folder / "ruby.out";
    setenv("QM_RUBY_OUT", out.c_str(), 1);
    RubyOnScreen ruby;
    OpenTransposer(folder / "ruby.qms", ruby);
    unsetenv("QM_RUBY_OUT");
    if (HasFatalFailure())
        return;
    ClickAt(ruby.CodeView(2, 1));
    usleep(500 * 1000);
    Do("key ctrl+End Return");
    // The line runs once it is whole, at its last keystroke.
    Type("def messageBoxFinished(id, a); File.write(ENV[\"QM_RUBY_OUT\"], \"#{id} #{a}\"); end; "
         "messageBox(5, \"Pick one\", \"Question\", \"yesno\")");
    // The box: a window of its own beside qmedit's on the display, wider
    // than the window layer's 1 x 1 helper windows.
    Window box = 0;
    EXPECT_TRUE(WaitFor([&] {
        const std::vector<Window> shown =
            MappedTopLevels(display, [&](Window w, const XWindowAttributes& a) { return w != window && a.width > 16; });
        box = shown.empty() ? 0 : shown.front();
        return box != 0;
    })) << "the box shows";
    ASSERT_NE(box, 0u);
    Do("windowfocus --sync " + std::to_string(box) + " key Return");
    EXPECT_TRUE(WaitFor([&] { return ReadWholeFile(out) == "5 yes"; })) << ReadWholeFile(out);
}

// Dragging the status pane's divider three units up is a step to undo:
// the title shows the schematic modified until Ctrl+S saves the pane of 9;
// Ctrl+Z then brings the pane of 6 back on the screen and marks the
// schematic modified again, and the next Ctrl+S saves the 6.
TEST_F(QmeditRuby, ResizingTheStatusPaneIsAStepThatCtrlZUndoesAndTheTitleShowsModified)
{
    const std::string schematic = folder / "ruby.qms";
    RubyOnScreen ruby;
    ASSERT_NO_FATAL_FAILURE(OpenTransposer(schematic, ruby));
    EXPECT_EQ(Title(), "qmedit - " + schematic);
    const float z = ruby.z, slack = 2.0f / z; // the body's edge and the pointer lie on whole pixels
    const float divider = RubyOnScreen::kCodeHeight - RubyOnScreen::kStatusPane;
    EXPECT_NEAR(DividerAt(ruby), divider, slack);
    const float px = static_cast<float>(ruby.left), py = static_cast<float>(ruby.top) + 0.4f * z;
    const auto at = [&](float gy) {
        return std::to_string(static_cast<int>(std::lround(px + 20.0f * z))) + " "
               + std::to_string(static_cast<int>(std::lround(py + gy * z)));
    };
    const std::string move = "mousemove --window " + std::to_string(window) + " ";
    Do(move + at(divider + 0.25f) + " mousedown 1 sleep 0.2 " + move + at(divider - 1.5f) + " sleep 0.2 " + move
       + at(divider - 3.0f) + " sleep 0.2 mouseup 1");
    EXPECT_TRUE(WaitFor([&] { return TitleShowsModified(); })) << Title();
    EXPECT_TRUE(WaitFor([&] { return std::fabs(DividerAt(ruby) - (divider - 3.0f)) <= slack; })) << DividerAt(ruby);

    Do("key ctrl+s");
    EXPECT_TRUE(WaitFor([&] { return !TitleShowsModified(); })) << "saved: " << Title();
    EXPECT_NEAR(RubyInCopy(schematic).second, RubyOnScreen::kStatusPane + 3.0f, slack);

    Do("key ctrl+z");
    EXPECT_TRUE(WaitFor([&] { return std::fabs(DividerAt(ruby) - divider) <= slack; })) << DividerAt(ruby);
    EXPECT_TRUE(TitleShowsModified()) << "the undo is a change from the saved file: " << Title();
    Do("key ctrl+s");
    EXPECT_TRUE(WaitFor([&] { return !TitleShowsModified(); })) << Title();
    EXPECT_EQ(RubyInCopy(schematic).second, RubyOnScreen::kStatusPane) << "the old height exactly";
}

// From the editor to the host: in qmexample's Ruby slider, whose Ruby code
// sends the slider's value 0.5 out as the gain, a typed last line makes init
// send 0.25. A syntax error typed after it shows in red in the status pane
// while qmedit goes on answering; the mended code is saved with Ctrl+S, and
// the plug-in qmexport makes of the saved file renders the sine half as
// loud (RMS by sox) as the plug-in of the untouched example.
TEST_F(QmeditRuby, RubyCodeTypedInTheEditorChangesWhatTheExportedPluginRenders)
{
    const std::string untouched = folder / "untouched.so", edited = folder / "edited.so", input = folder / "in.wav";
    ASSERT_NO_FATAL_FAILURE(ExportPanelExample("rubyslider", 8, folder, untouched, input));
    const std::string schematic = folder / "rubyslider.qms";
    Start(schematic);
    ASSERT_NE(window, 0u) << "qmedit showed no window";
    RubyOnScreen ruby;
    ASSERT_TRUE(WaitFor([&] { return FindRuby(ruby); })) << "the Ruby component is on the screen";
    // Wheel notches down, one at a time, each once the last has moved the
    // component up on the screen, until the whole component shows: a
    // click placed from a picture of the view still moving would miss.
    const auto whole = [&] { return ruby.top + (0.8f + RubyOnScreen::kCodeHeight) * ruby.z < kHeight; };
    for (int notch = 0; notch < 20 && !whole(); ++notch) {
        const int before = ruby.top;
        Do("mousemove --window " + std::to_string(window) + " 300 100 click 5");
        ASSERT_TRUE(WaitFor([&] { return FindRuby(ruby) && ruby.top < before; })) << "notch " << notch << " scrolled";
    }
    ASSERT_TRUE(whole()) << "the Ruby component shows whole";
    const std::pair<int, int> empty{kWidth - 10, kHeight - 10};

    ClickAt(ruby.CodeView(2, 1));
    // The live editor takes the keys as it opens: letters typed into the
    // schematic would place components.
    RECT live{};
    ASSERT_TRUE(WaitFor([&] { return FindLiveEditor(display, window, live); })) << "the live editor opened";
    Do("key ctrl+End Return");
    Type("def init; @value = 0.25; output 0, @value; end");
    Do("key Return");
    Type(")");
    EXPECT_TRUE(WaitFor([&] { return ReadPane(ruby).red > 10; })) << "the error text shows in the status pane";
    const std::string shot = folder / "slider-error.png";
    Screenshot(shot);
    KeepPictureOnFailure(shot, "qmedit-ruby-syntax-error.png");
    EXPECT_EQ(RunShell(Xdotool("getwindowname " + std::to_string(window)), folder).status, 0) << "the window answers";
    Do("key BackSpace BackSpace");
    // The mended code runs while the edit lasts: the error goes before the
    // click that ends the edit.
    EXPECT_TRUE(WaitFor([&] { return ReadPane(ruby).red == 0; })) << "the mended code has no error";
    ClickAt(empty); // ends the edit
    EXPECT_TRUE(WaitFor([&] { return !FindLiveEditor(display, window, live); })) << "the click ended the edit";
    EXPECT_TRUE(WaitFor([&] { return TitleShowsModified(); })) << Title();
    Do("key ctrl+s");
    EXPECT_TRUE(WaitFor([&] { return !TitleShowsModified(); })) << "saved: " << Title();
    EXPECT_EQ(CloseAndWait(), 0);

    const ShellResult exported = RunShell(std::string(QMEXPORT) + " --zoom 8 " + schematic + " " + edited, folder);
    ASSERT_EQ(exported.status, 0) << exported.err;
    const std::string before = folder / "before.wav", after = folder / "after.wav";
    for (const auto& [plugin, out] : {std::pair{untouched, before}, std::pair{edited, after}}) {
        const ShellResult r =
            RunShell(std::string(QMHOST) + " render " + plugin + " --in " + input + " --out " + out, folder);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    // The input is a sine of amplitude 0.5: its RMS is 0.5 / sqrt(2) times the gain.
    EXPECT_NEAR(SoxRms(before, folder), 0.5 * 0.5 / std::sqrt(2.0), 0.002) << "the untouched gain of 0.5";
    EXPECT_NEAR(SoxRms(after, folder), 0.25 * 0.5 / std::sqrt(2.0), 0.002) << "the typed gain of 0.25";
}

// Ctrl+S writes the edit into the file that was opened and drops the
// recovery copy of the change, so a later start has nothing to offer.
TEST_F(Qmedit, CtrlSSavesTheEditIntoTheOpenedFile)
{
    const std::string schematic = MakeExample();
    const Target target = FindTarget(schematic);
    Start(schematic);
    ASSERT_NE(window, 0u) << "qmedit showed no window";
    DragRight(target, 2);
    Do("key ctrl+s");
    bool saved = false;
    for (int attempt = 0; attempt < 100 && !saved; ++attempt) {
        usleep(100 * 1000);
        saved = FindTarget(schematic).rect.X == target.rect.X + 2;
    }
    EXPECT_TRUE(saved) << "the file holds the move";
    EXPECT_EQ(CloseAndWait(), 0);
    EXPECT_TRUE(FilesBelow(folder.path / "data").empty()) << "no recovery copy after a save";
    // Nothing is left beside the file either: the save renamed its temporary file into place.
    int besides = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder.path))
        besides += item.path().filename().string().rfind("wireless.qms.tmp", 0) == 0 ? 1 : 0;
    EXPECT_EQ(besides, 0);
}

// The toolbox right of the schematic: part of a component's name typed
// into its search box and Enter insert the best match into the shown
// module, at the insertion point; saved, the file holds one component more.
TEST_F(Qmedit, PartOfANameTypedIntoTheToolboxAndEnterInsertAComponent)
{
    const std::string schematic = MakeExample();
    const auto count = [&] {
        int n = -1;
        LookInTopModule(schematic, [&](CInstCustom& top, CInst&) {
            n = top.GetContents().GetComponentCount();
            return true;
        });
        return n;
    };
    const int before = count();
    ASSERT_GT(before, 0);
    const auto modified = std::filesystem::last_write_time(schematic) - std::chrono::hours(1);
    std::filesystem::last_write_time(schematic, modified);
    Start(schematic);
    ASSERT_NE(window, 0u) << "qmedit showed no window";
    const std::string w = std::to_string(window);
    // The search box is the toolbox's top strip, 39 pixels high.
    Do("mousemove --window " + w + " " + std::to_string(kWidth + 120) + " 20 click 1 sleep 0.5 type --delay 100 mult");
    Do("sleep 0.5 key Return sleep 0.5");
    // Back in the schematic (bottom right, away from the example's parts), Ctrl+S.
    Do("mousemove --window " + w + " " + std::to_string(kWidth - 10) + " " + std::to_string(kHeight - 10) + " click 1");
    bool written = false;
    for (int attempt = 0; attempt < 100 && !written; ++attempt) {
        if (attempt % 20 == 0)
            Do("key ctrl+s");
        usleep(100 * 1000);
        written = std::filesystem::last_write_time(schematic) != modified;
    }
    ASSERT_TRUE(written) << "Ctrl+S wrote the file";
    EXPECT_EQ(CloseAndWait(), 0);
    EXPECT_EQ(count(), before + 1);
}

// A function-key bookmark and Page Down (forward in the module history)
// move the view between the top module and the module inside it; each time
// the window shows what qmdraw draws of the module then shown.
TEST_F(Qmedit, ABookmarkAndPageDownForwardShowTheModulesAsQmdrawDrawsThem)
{
    const std::string schematic = MakeExample();
    const Target target = FindTarget(schematic);
    ASSERT_FALSE(target.label.empty());
    Start(schematic);
    ASSERT_NE(window, 0u) << "qmedit showed no window";

    const auto draw = [&](const std::string& name, const std::string& module, float zoom, const PointF& offset) {
        const std::string reference = folder / name;
        char offsetText[64], zoomText[32];
        std::snprintf(offsetText, sizeof offsetText, "%g,%g", offset.X, offset.Y);
        std::snprintf(zoomText, sizeof zoomText, "%g", zoom);
        const ShellResult drawn = RunShell(std::string(QMDRAW) + " " + schematic + " " + reference
                                               + (module.empty() ? std::string() : " --module '" + module + "'")
                                               + " --zoom " + zoomText + " --window " + std::to_string(kWidth) + "x"
                                               + std::to_string(kHeight) + " --offset " + offsetText,
                                           folder);
        EXPECT_EQ(drawn.status, 0) << drawn.err;
        return reference;
    };
    const std::string top = draw("top.png", "", target.topZoom, target.topOffset);
    const std::string inside = draw("inside.png", target.label, target.zoom, target.offset);
    const auto shows = [&](const std::string& reference, const char* step) {
        const std::string shot = folder / "shot.png";
        bool same = false;
        for (int attempt = 0; attempt < 100 && !same; ++attempt) {
            usleep(100 * 1000);
            Screenshot(shot);
            same = SamePixels(shot, reference);
        }
        EXPECT_TRUE(same) << step;
    };

    // In, then Shift+F2 bookmarks the module inside.
    const auto [cx, cy] = PointOnModule(target);
    Do("mousemove --window " + std::to_string(window) + " " + std::to_string(cx) + " " + std::to_string(cy)
       + " click --repeat 2 --delay 60 1");
    shows(inside, "entered");
    // The pointer leaves the module's place, where resting would show its
    // tooltip over the top module.
    Do("mousemove --window " + std::to_string(window) + " 2 " + std::to_string(kHeight - 3));
    Do("key shift+F2");
    // Page Up goes back to the top (the module left selected; Escape clears
    // the selection).
    Do("key Prior Escape");
    shows(top, "back to the top");
    Do("key F2");
    shows(inside, "the bookmark");
    Do("key F2");
    shows(top, "the bookmark again: back where the jump came from");
    // Nothing selected: Page Down goes forward in the history.
    Do("key Next");
    shows(inside, "forward");
    EXPECT_EQ(CloseAndWait(), 0);
}

// The pop-ups such as the tooltip: override-redirect windows.
std::vector<Window> MappedPopups(Display* display)
{
    return MappedTopLevels(display, [](Window, const XWindowAttributes& a) { return a.override_redirect != 0; });
}

TEST_F(Qmedit, RestingOnAModuleShowsItsTooltipWindowBelowRightOfThePointer)
{
    const std::string schematic = MakeExample();
    const Target target = FindTarget(schematic);
    ASSERT_FALSE(target.label.empty());
    Start(schematic);
    ASSERT_NE(window, 0u) << "qmedit showed no window";
    ASSERT_TRUE(MappedPopups(display).empty());
    const auto [cx, cy] = PointOnModule(target);
    Do("mousemove --window " + std::to_string(window) + " " + std::to_string(cx) + " " + std::to_string(cy));
    // After a second's rest the tip shows; allow for a slow machine.
    std::vector<Window> popups;
    for (int attempt = 0; attempt < 100 && popups.empty(); ++attempt) {
        usleep(100 * 1000);
        popups = MappedPopups(display);
    }
    ASSERT_EQ(popups.size(), 1u) << "one tooltip window";
    Window child = 0;
    int pointerX = 0, pointerY = 0, tipX = 0, tipY = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), cx, cy, &pointerX, &pointerY, &child);
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(display, popups[0], &a));
    XTranslateCoordinates(display, popups[0], DefaultRootWindow(display), 0, 0, &tipX, &tipY, &child);
    EXPECT_EQ(tipX, pointerX + 8);
    EXPECT_EQ(tipY, pointerY + 24);
    // Its light face in a grey outline, with the module's label in dark text.
    XImage* image = nullptr;
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (image)
            XDestroyImage(image);
        usleep(100 * 1000);
        image = XGetImage(display, popups[0], 0, 0, a.width, a.height, AllPlanes, ZPixmap);
        if (image && (XGetPixel(image, 2, 2) & 0xFFFFFF) == 0xF0F0F0)
            break;
    }
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(XGetPixel(image, 2, 2) & 0xFFFFFF, 0xF0F0F0u);
    // The smoothed one-pixel outline on the pixel edge covers half of the
    // outermost pixels: half 0x76, half 0xF0.
    const auto edge = [&](int x, int y) { return static_cast<int>(XGetPixel(image, x, y) & 0xFF); };
    EXPECT_NEAR(edge(0, a.height / 2), (0x76 + 0xF0) / 2, 3);
    EXPECT_NEAR(edge(a.width - 1, a.height / 2), (0x76 + 0xF0) / 2, 3);
    EXPECT_NEAR(edge(a.width / 2, 0), (0x76 + 0xF0) / 2, 3);
    int dark = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            dark += (XGetPixel(image, x, y) & 0xFF) < 0x60 ? 1 : 0;
    EXPECT_GT(dark, 20) << "text is drawn on it";
    XDestroyImage(image);
    KeepScreenOnFailure("tooltip.png");
    // A press takes it away.
    Do("click 1");
    bool gone = false;
    for (int attempt = 0; attempt < 50 && !gone; ++attempt) {
        usleep(100 * 1000);
        gone = MappedPopups(display).empty();
    }
    EXPECT_TRUE(gone);
}

// What a saved schematic's top module holds: how many components of each
// of three types, modules, and links at the top and inside its first module.
struct Grouping {
    int multipliers = 0, modules = 0, topLinks = 0;
    int innerMultipliers = 0, innerInputPorts = 0, innerOutputPorts = 0, innerLinks = 0;
    int moduleInputs = 0, moduleOutputs = 0;
};

constexpr short kStreamMultiplyType = 20; // what qmexample's fanout kind fans out to
constexpr short kInputPortType = 138;
constexpr short kOutputPortType = 139;

Grouping ReadGrouping(const std::string& path)
{
    SetRunMode(0);
    CSynth engine;
    Grouping g;
    CInstCustom* top = LoadToolModuleFile(engine, path);
    if (!top)
        return g;
    CModuleContents& contents = top->GetContents();
    g.topLinks = contents.GetLinkCount();
    for (int i = 0; i < contents.GetComponentCount(); ++i) {
        CInst* c = contents.GetComponent(i);
        g.multipliers += c->GetTypeId() == kStreamMultiplyType ? 1 : 0;
        if (!c->IsModule())
            continue;
        if (++g.modules > 1)
            continue;
        auto* inner = static_cast<CInstCustom*>(c);
        g.moduleInputs = inner->GetInputCount();
        g.moduleOutputs = inner->GetOutputCount();
        g.innerLinks = inner->GetContents().GetLinkCount();
        for (int k = 0; k < inner->GetContents().GetComponentCount(); ++k) {
            const short type = inner->GetContents().GetComponent(k)->GetTypeId();
            g.innerMultipliers += type == kStreamMultiplyType ? 1 : 0;
            g.innerInputPorts += type == kInputPortType ? 1 : 0;
            g.innerOutputPorts += type == kOutputPortType ? 1 : 0;
        }
    }
    engine.SetClosing(true);
    return g;
}

// Where the multipliers of a schematic lie on the window: their rectangles
// in window pixels, and the top module's zoom.
std::vector<RectF> MultipliersOnScreen(const std::string& path, float& zoom)
{
    SetRunMode(0);
    CSynth engine;
    std::vector<RectF> rects;
    CInstCustom* top = LoadToolModuleFile(engine, path);
    zoom = top ? top->GetZoom() : 8.0f;
    for (int i = 0; top && i < top->GetContents().GetComponentCount(); ++i) {
        CInst* c = top->GetContents().GetComponent(i);
        if (c->GetTypeId() != kStreamMultiplyType)
            continue;
        const RectF r = CModuleRef(c).GetViewRect(zoom);
        rects.emplace_back(r.X - std::round(top->GetViewOffset().X), r.Y - std::round(top->GetViewOffset().Y), r.Width,
                           r.Height);
    }
    engine.SetClosing(true);
    return rects;
}

// The two multipliers that one input port and one constant feed, both
// feeding the output port: selected and grouped with the command bar's
// Make Module button, they go into a new module with an input port for
// each outside output that fed them (two links inside from each) and one
// output port for the outside input they fed; Ctrl+Z puts them back. Each
// state is saved with Ctrl+S and read back from the file.
TEST_F(Qmedit, MakeModuleGroupsTheSelectionAndCtrlZUndoesIt)
{
    const std::string schematic = folder / "fanout.qms";
    const ShellResult made = RunShell(std::string(QMEXAMPLE) + " --kind fanout --count 2 " + schematic, folder);
    ASSERT_EQ(made.status, 0) << made.err;
    const Grouping before = ReadGrouping(schematic);
    ASSERT_EQ(before.multipliers, 2);
    ASSERT_EQ(before.modules, 0);
    float z = 8.0f;
    const std::vector<RectF> parts = MultipliersOnScreen(schematic, z);
    ASSERT_EQ(parts.size(), 2u);
    Start(schematic);
    ASSERT_NE(window, 0u) << "qmedit showed no window";

    const std::string w = std::to_string(window);
    const auto at = [&](float x, float y) {
        return "mousemove --window " + w + " " + std::to_string(std::lround(x)) + " " + std::to_string(std::lround(y));
    };
    const auto centre = [&](const RectF& r) { return at(r.X + r.Width / 2, r.Y + r.Height / 2); };
    Do(centre(parts[0]) + " click 1 sleep 0.2 " + centre(parts[1]) + " keydown shift click 1 keyup shift sleep 0.2");
    // The bar hangs a pixel below the selection, one 2-unit button per
    // command from half a unit in: Delete, Make Module, Link Selected.
    const float left = std::min(parts[0].X, parts[1].X);
    const float bottom = std::max(parts[0].GetBottom(), parts[1].GetBottom());
    Do(at(left + 0.5f * z + 2 * z + z, bottom + 1 + z) + " click 1 sleep 0.3 key ctrl+s");
    Grouping grouped;
    EXPECT_TRUE(WaitFor([&] {
        grouped = ReadGrouping(schematic);
        return grouped.modules == 1;
    })) << "the file holds the new module";
    EXPECT_EQ(grouped.multipliers, 0);
    EXPECT_EQ(grouped.innerMultipliers, 2);
    EXPECT_EQ(grouped.innerInputPorts, 2);
    EXPECT_EQ(grouped.innerOutputPorts, 1);
    EXPECT_EQ(grouped.moduleInputs, 2);
    EXPECT_EQ(grouped.moduleOutputs, 1);
    // Inside: two links from each input port and two into the output port.
    EXPECT_EQ(grouped.innerLinks, 6);
    // Outside: the input port and the constant into the module, the module into the output port.
    EXPECT_EQ(grouped.topLinks, 3);

    Do("key ctrl+z sleep 0.3 key ctrl+s");
    Grouping undone;
    EXPECT_TRUE(WaitFor([&] {
        undone = ReadGrouping(schematic);
        return undone.modules == 0;
    })) << "the file holds the components again";
    EXPECT_EQ(undone.multipliers, 2);
    EXPECT_EQ(undone.topLinks, before.topLinks);
}

// The windows other than frame that are more than a pixel: the message
// boxes qmedit shows beside its window.
std::vector<Window> OtherTopLevels(Display* display, Window frame)
{
    return MappedTopLevels(
        display, [frame](Window w, const XWindowAttributes& a) { return w != frame && a.width > 1 && a.height > 1; });
}

std::string LittleEndian(std::uint32_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}

// Files qmedit cannot read: it says so in a message box over a new
// schematic, and the file stays as it was.
TEST_F(Qmedit, AFileThatCannotBeReadIsReportedAndLeftAsItWas)
{
    const std::string made = MakeExample();
    const std::string whole = ReadWholeFile(made);
    ASSERT_GT(whole.size(), 100u);
    const std::string plugin = folder / "half.so";
    ASSERT_EQ(RunShell(std::string(QMEXAMPLE) + " --kind half " + (folder / "half.qms"), folder).status, 0);
    ASSERT_EQ(RunShell(std::string(QMEXPORT) + " " + (folder / "half.qms") + " " + plugin, folder).status, 0);
    const std::string exported = ReadWholeFile(plugin);
    ASSERT_GT(exported.size(), 16u);
    // A module file's header: version, the name "Osc" and an empty reserved block.
    const std::string header = LittleEndian(160, 2) + "\x03Osc" + LittleEndian(0, 4);
    const struct {
        const char* name;
        std::string bytes;
        const char* said;
    } files[] = {
        {"cut.hom", header.substr(0, 7), "File corrupted!"},
        {"types.hom", header + LittleEndian(0x7FFFFFFF, 4), "File corrupted!"}, // more types than the file holds
        {"name.hom", LittleEndian(160, 2) + "\xFF\xFF\xFF" + LittleEndian(0xFFFFFFF0u, 4) + "Osc",
         "File corrupted!"}, // a name longer than the file
        {"newer.hom", LittleEndian(161, 2) + "\x03Osc" + LittleEndian(0, 4), "version 161"},
        {"cut.qms", whole.substr(0, whole.size() / 2), "File corrupted!"},
        {"cut.so", exported.substr(0, exported.size() - 3), "File corrupted!"}, // its table of files damaged
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const std::string path = folder / file.name, errors = folder / "errors.txt";
        {
            std::ofstream out(path, std::ios::binary);
            out << file.bytes;
        }
        Start(path, errors);
        ASSERT_NE(window, 0u) << "qmedit showed no window";
        std::vector<Window> boxes;
        for (int attempt = 0; attempt < 300 && boxes.empty(); ++attempt) {
            usleep(100 * 1000);
            boxes = OtherTopLevels(display, window);
        }
        ASSERT_EQ(boxes.size(), 1u) << "one message box";
        const Window box = boxes.front();
        const std::string said = ReadWholeFile(errors);
        EXPECT_NE(said.find(file.said), std::string::npos) << said;
        EXPECT_NE(said.find(path), std::string::npos) << said;
        // Typed where the focus is, once the box has it: the box goes at the
        // press, before the release.
        ASSERT_TRUE(WaitForInputFocus(display, box)) << "the box takes the keyboard";
        Do("key Return");
        bool gone = false;
        for (int attempt = 0; attempt < 50 && !gone; ++attempt) {
            usleep(100 * 1000);
            gone = OtherTopLevels(display, window).empty();
        }
        EXPECT_TRUE(gone) << "Return answers the box";
        EXPECT_EQ(CloseAndWait(), 0);
        EXPECT_EQ(ReadWholeFile(path), file.bytes) << "the file is left as it was";
        EXPECT_TRUE(FilesBelow(folder.path / "data").empty()) << "no recovery copy";
    }
}

// A schematic saved by qmedit opens again, shows as before, and exports to
// a plug-in whose sound is the original's byte for byte.
TEST_F(Qmedit, ASavedSchematicOpensAgainAndExportsToTheSameSound)
{
    const std::string in = folder / "in.wav";
    ASSERT_EQ(
        RunShell("sox -n -r 48000 -c 1 -b 32 -e floating-point " + in + " synth 0.25 sine 440 vol 0.45", folder).status,
        0);
    for (const char* kind : {"half", "fanout --count 3"}) {
        SCOPED_TRACE(kind);
        const std::string original = folder / "original.qms", saved = folder / "saved.qms";
        ASSERT_EQ(RunShell(std::string(QMEXAMPLE) + " --kind " + kind + " " + original, folder).status, 0);
        std::filesystem::copy_file(original, saved, std::filesystem::copy_options::overwrite_existing);
        const auto before = std::filesystem::last_write_time(saved) - std::chrono::hours(1);
        std::filesystem::last_write_time(saved, before);

        Start(saved);
        ASSERT_NE(window, 0u) << "qmedit showed no window";
        // A click on empty space gives the window the keyboard; the keys
        // are pressed again until the editor has taken them.
        Do("mousemove --window " + std::to_string(window) + " 20 20 click 1");
        bool written = false;
        for (int attempt = 0; attempt < 100 && !written; ++attempt) {
            if (attempt % 20 == 0)
                Do("key ctrl+s");
            usleep(100 * 1000);
            written = std::filesystem::last_write_time(saved) != before;
        }
        ASSERT_TRUE(written) << "Ctrl+S wrote the file";
        EXPECT_EQ(CloseAndWait(), 0);

        // Opened again it shows what qmdraw draws of the original.
        const Target target = FindTarget(original);
        const std::string reference = folder / "reference.png", shot = folder / "again.png";
        char offsetText[64];
        std::snprintf(offsetText, sizeof offsetText, "%g,%g", target.topOffset.X, target.topOffset.Y);
        const ShellResult drawn =
            RunShell(std::string(QMDRAW) + " " + original + " " + reference + " --zoom "
                         + std::to_string(static_cast<int>(target.topZoom)) + " --window " + std::to_string(kWidth)
                         + "x" + std::to_string(kHeight) + " --offset " + offsetText,
                     folder);
        ASSERT_EQ(drawn.status, 0) << drawn.err;
        Start(saved);
        ASSERT_NE(window, 0u) << "qmedit showed no window the second time";
        EXPECT_TRUE(ShowsAsDrawn(shot, reference));
        EXPECT_EQ(CloseAndWait(), 0);

        // Both export, and the host renders the same bytes from each.
        std::string rendered[2];
        const std::string sources[2] = {original, saved};
        for (int i = 0; i < 2; ++i) {
            const std::string plugin = folder / ("p" + std::to_string(i) + ".so");
            const std::string out = folder / ("out" + std::to_string(i) + ".wav");
            const ShellResult exported = RunShell(std::string(QMEXPORT) + " --name Trip --vendor Ostrelworks --id trip "
                                                      + sources[i] + " " + plugin,
                                                  folder);
            ASSERT_EQ(exported.status, 0) << exported.err;
            const ShellResult r =
                RunShell(std::string(QMHOST) + " render " + plugin + " --in " + in + " --out " + out, folder);
            ASSERT_EQ(r.status, 0) << r.err;
            // The samples: the data chunk to the end (the header's peak
            // chunk carries the time of writing).
            const std::string bytes = ReadWholeFile(out);
            const std::size_t data = bytes.find("data");
            ASSERT_NE(data, std::string::npos);
            rendered[i] = bytes.substr(data);
        }
        ASSERT_GT(rendered[0].size(), 8u);
        EXPECT_TRUE(rendered[0] == rendered[1]) << "the same samples, byte for byte";
        // And it is sound, not silence: sox finds the scaled sine in it.
        const std::string stat = RunShell("sox " + (folder / "out1.wav") + " -n stat", folder).err;
        EXPECT_EQ(stat.find("Maximum amplitude:     0.000000"), std::string::npos) << stat;
    }
}

} // namespace

// The DSP code component of a module file: its text, and the window pixel
// of a point in its text area, grid units (gx, gy) into it, as qmedit
// shows the module.
struct DspCodeInFile {
    std::string text;
    std::pair<int, int> textPoint{-1, -1};
};
DspCodeInFile FindDspCode(const std::string& path, float gx, float gy)
{
    DspCodeInFile found;
    LookInTopModule(path, [&](CInstCustom& top, CInst& c) {
        if (c.GetTypeId() != CInstStreamCode::kDspCodeTypeId)
            return false;
        found.text = static_cast<CInstStreamCode&>(c).GetCodeText().GetString();
        // The text area begins a grid unit right of the component's place.
        const float z = top.GetZoom();
        const PointF offset(std::round(top.GetViewOffset().X), std::round(top.GetViewOffset().Y));
        found.textPoint = {static_cast<int>((c.GetX() + 1 + gx) * z - offset.X),
                           static_cast<int>((c.GetY() + gy) * z - offset.Y)};
        return true;
    });
    return found;
}

// What a user of the editor does to change a plug-in's DSP code: a press in
// the code component's text opens its editor, the new program is typed over
// the old one (x * 0.5 becomes x * 0.25), a press beside it ends the edit,
// Ctrl+S saves; the saved file, exported and rendered, scales its input by
// the new factor sample by sample, and sox finds the peak a quarter of the
// input's 0.45.
TEST_F(Qmedit, DspCodeTypedIntoItsComponentChangesTheExportedPluginsRender)
{
    const std::string source = folder / "half.dsp", schematic = folder / "code.qms";
    std::ofstream(source) << "streamin in; streamout out; out = in*0.5;";
    const ShellResult made = RunShell(std::string(QMEXAMPLE) + " --dspcode " + source + " " + schematic, folder);
    ASSERT_EQ(made.status, 0) << made.err;
    const DspCodeInFile before = FindDspCode(schematic, 2.0f, 0.5f);
    ASSERT_EQ(before.text, "streamin in; streamout out; out = in*0.5;");
    ASSERT_GE(before.textPoint.first, 0);
    ASSERT_LT(before.textPoint.first, kWidth);
    ASSERT_LT(before.textPoint.second, kHeight);
    Start(schematic);
    ASSERT_NE(window, 0u) << "qmedit showed no window";
    usleep(500 * 1000);

    const std::string w = std::to_string(window);
    Do("mousemove --window " + w + " " + std::to_string(before.textPoint.first) + " "
       + std::to_string(before.textPoint.second) + " click 1");
    usleep(500 * 1000);
    const std::string program = "streamin in; streamout out; out = in*0.25;";
    Do("key ctrl+a");
    Do("type --delay 30 '" + program + "'");
    usleep(300 * 1000);
    // A press on the empty schematic ends the edit; the window takes the keys again.
    Do("mousemove --window " + w + " " + std::to_string(kWidth - 10) + " " + std::to_string(kHeight - 10) + " click 1");
    usleep(300 * 1000);
    Do("key ctrl+s");
    bool saved = false;
    for (int attempt = 0; attempt < 100 && !saved; ++attempt) {
        usleep(100 * 1000);
        saved = FindDspCode(schematic, 0, 0).text == program;
    }
    ASSERT_TRUE(saved) << "the saved file holds the typed program, not \"" << FindDspCode(schematic, 0, 0).text << "\"";
    EXPECT_EQ(CloseAndWait(), 0);

    const std::string plugin = folder / "code.so", in = folder / "in.wav", out = folder / "out.wav";
    ASSERT_EQ(
        RunShell("sox -n -r 48000 -c 1 -b 32 -e floating-point " + in + " synth 0.25 sine 440 vol 0.45", folder).status,
        0);
    const ShellResult exported = RunShell(std::string(QMEXPORT) + " " + schematic + " " + plugin, folder);
    ASSERT_EQ(exported.status, 0) << exported.err;
    const ShellResult rendered =
        RunShell(std::string(QMHOST) + " render " + plugin + " --in " + in + " --out " + out, folder);
    ASSERT_EQ(rendered.status, 0) << rendered.err;
    const std::vector<float> input = MonoSamples(in), output = MonoSamples(out);
    ASSERT_EQ(output.size(), input.size());
    EXPECT_EQ(SamplesNotScaled(input, output, 0.25f), 0);
    const ShellResult stat = RunShell("sox " + out + " -n stat", folder);
    EXPECT_NE(stat.err.find("Maximum amplitude:     0.1125"), std::string::npos) << stat.err;
}

namespace {

// The frame's status line as it keeps it in its window's QM_STATUS_TEXT property.
std::string StatusText(Display* display, unsigned long window)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, window, XInternAtom(display, "QM_STATUS_TEXT", False), 0, 1024, False,
                           AnyPropertyType, &type, &format, &count, &after, &data)
            == Success
        && data) {
        text.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    return text;
}

} // namespace

// The status line follows the pointer and the selection; a right click on
// the selected module opens its menu on the display at the pointer, whose
// Rename opens the label's edit box; typing a name and Return renames the
// module, and Ctrl+S saves it. The screen is kept as a picture on failure.
TEST_F(Qmedit, TheModulesContextMenuRenamesItAndTheStatusLineShowsTheSelection)
{
    const std::string schematic = MakeExample();
    const Target target = FindTarget(schematic);
    ASSERT_FALSE(target.label.empty());
    Start(schematic);
    ASSERT_NE(window, 0u) << "qmedit showed no window";
    const auto [cx, cy] = PointOnModule(target);
    const std::string at = "mousemove --window " + std::to_string(window) + " ";
    Do(at + std::to_string(cx) + " " + std::to_string(cy) + " click 1 " + at + "4 4");
    EXPECT_TRUE(WaitFor([&] { return StatusText(display, window).find("1 Module Selected") != std::string::npos; }))
        << "status: " << StatusText(display, window);

    Do(at + std::to_string(cx) + " " + std::to_string(cy) + " click 3");
    std::vector<Window> popups;
    WaitFor([&] { return !(popups = MappedPopups(display)).empty(); });
    ASSERT_EQ(popups.size(), 1u) << "one menu";
    Window child = 0;
    int pointerX = 0, pointerY = 0, menuX = 0, menuY = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), cx, cy, &pointerX, &pointerY, &child);
    XTranslateCoordinates(display, popups[0], DefaultRootWindow(display), 0, 0, &menuX, &menuY, &child);
    EXPECT_EQ(menuX, pointerX) << "the menu opens at the pointer";
    EXPECT_EQ(menuY, pointerY);
    // The module's menu: Enter Module, then Rename.
    const int rowHeight = qm::MenuItemHeight();
    Do("mousemove --window " + std::to_string(popups[0]) + " 20 " + std::to_string(2 + rowHeight + rowHeight / 2)
       + " click 1");
    EXPECT_TRUE(WaitFor([&] { return MappedPopups(display).empty(); })) << "the choice closes the menu";
    usleep(300 * 1000);
    Do("type --delay 50 Bus");
    Do("key Return");
    Do("key ctrl+s");
    EXPECT_TRUE(WaitFor([&] { return !FindTarget(schematic, "Bus").label.empty(); })) << "the file holds the name";
    KeepScreenOnFailure("context-menu.png");
    EXPECT_EQ(CloseAndWait(), 0);
}

// Letters come from the key symbols of the user's layout: on a French
// layout the key that types a on a US one types q, and the other way round.
// Typed there, a places the component bound to A (type 236), not the one
// bound to Q (type 22), at the pointer; saved, the file holds it.
TEST_F(Qmedit, OnAFrenchLayoutTheKeyThatTypesAPlacesTheComponentBoundToA)
{
    const std::string schematic = MakeExample();
    const auto count = [&](int typeId) {
        int n = 0;
        LookInTopModule(schematic, [&](CInstCustom&, CInst& c) {
            n += c.GetTypeId() == typeId ? 1 : 0;
            return false;
        });
        return n;
    };
    const int bound = count(236), other = count(22);
    // The French map puts a on the key where the US map has q.
    const auto keyOf = [&](const char* layout, KeySym symbol) {
        EXPECT_EQ(RunShell("DISPLAY=" + x.Display() + " setxkbmap -layout " + layout, folder).status, 0) << layout;
        Display* probe = XOpenDisplay(x.Display().c_str());
        const KeyCode code = probe ? XKeysymToKeycode(probe, symbol) : 0;
        if (probe)
            XCloseDisplay(probe);
        return code;
    };
    const KeyCode usQ = keyOf("us", XK_q);
    ASSERT_EQ(keyOf("fr", XK_a), usQ) << "the layout changed";

    const auto modified = std::filesystem::last_write_time(schematic) - std::chrono::hours(1);
    std::filesystem::last_write_time(schematic, modified);
    Start(schematic);
    ASSERT_NE(window, 0u) << "qmedit showed no window";
    // Bottom right, away from the example's parts: nothing is selected, and
    // the component goes where the pointer is.
    Do("mousemove --window " + std::to_string(window) + " " + std::to_string(kWidth - 60) + " "
       + std::to_string(kHeight - 60) + " click 1 sleep 0.5 key a sleep 0.5");
    bool written = false;
    for (int attempt = 0; attempt < 100 && !written; ++attempt) {
        if (attempt % 20 == 0)
            Do("key ctrl+s");
        usleep(100 * 1000);
        written = std::filesystem::last_write_time(schematic) != modified;
    }
    ASSERT_TRUE(written) << "Ctrl+S wrote the file";
    EXPECT_EQ(CloseAndWait(), 0);
    EXPECT_EQ(count(236), bound + 1) << "the component bound to A";
    EXPECT_EQ(count(22), other) << "nothing bound to Q";
}

// In the fanout example (an input port and a constant feeding two
// multipliers, both feeding the output port): a link dragged from an
// output onto a multiplier's input that it does not feed yet, then a bend
// point pulled out of the first multiplier's link to the output port and
// moved three grid units down; Ctrl+S saves. The file holds the links it
// held, that one with its bend point where the pointer let go, and the new
// link at the end.
TEST_F(Qmedit, ALinkDraggedBetweenConnectorsAndABendPointMovedAreSavedAsMade)
{
    const std::string schematic = folder / "fanout.qms";
    const ShellResult made = RunShell(std::string(QMEXAMPLE) + " --kind fanout --count 2 " + schematic, folder);
    ASSERT_EQ(made.status, 0) << made.err;
    const LinkLayout before = ReadLinkLayout(schematic);
    const float z = before.zoom;
    // The first multiplier, an input of it and an output elsewhere that does not feed that input.
    const int m = static_cast<int>(std::find(before.types.begin(), before.types.end(), kStreamMultiplyType)
                                   - before.types.begin());
    ASSERT_LT(m, static_cast<int>(before.types.size()));
    SavedLink added;
    for (int s = 0; s < static_cast<int>(before.types.size()) && added.from < 0; ++s) {
        if (before.types[s] == kStreamMultiplyType || before.types[s] == kOutputPortType)
            continue;
        const int pin = static_cast<int>(before.connectors[s].size()) - 1; // its one output
        for (int k = 0; k < 2 && added.from < 0; ++k)
            if (std::none_of(before.links.begin(), before.links.end(), [&](const SavedLink& l) {
                    return l.from == s && l.pin == pin && l.to == m && l.input == k;
                }))
                added = {s, pin, m, k, {}};
    }
    ASSERT_GE(added.from, 0) << "an output that does not feed the multiplier";
    // The multiplier's link to the output port, straight: its middle lies halfway.
    const auto bent = std::find_if(before.links.begin(), before.links.end(), [&](const SavedLink& l) {
        return l.from == m && before.types[static_cast<std::size_t>(l.to)] == kOutputPortType;
    });
    ASSERT_NE(bent, before.links.end());
    ASSERT_TRUE(bent->bends.empty());
    const PointF a = before.connectors[static_cast<std::size_t>(m)][static_cast<std::size_t>(bent->pin)];
    const PointF b = before.connectors[static_cast<std::size_t>(bent->to)][static_cast<std::size_t>(bent->input)];
    const int pressX = static_cast<int>(std::lround((a.X + b.X) / 2)),
              pressY = static_cast<int>(std::lround((a.Y + b.Y) / 2));
    const int dropX = pressX, dropY = pressY + static_cast<int>(3 * z);

    Start(schematic);
    ASSERT_NE(window, 0u) << "qmedit showed no window";
    const std::string w = std::to_string(window);
    const auto at = [&](float x, float y) {
        return "mousemove --window " + w + " " + std::to_string(std::lround(x)) + " " + std::to_string(std::lround(y));
    };
    const PointF from = before.connectors[static_cast<std::size_t>(added.from)][static_cast<std::size_t>(added.pin)];
    const PointF to = before.connectors[static_cast<std::size_t>(m)][static_cast<std::size_t>(added.input)];
    Do(at(from.X, from.Y) + " sleep 0.2 mousedown 1 sleep 0.2 " + at((from.X + to.X) / 2, (from.Y + to.Y) / 2)
       + " sleep 0.2 " + at(to.X, to.Y) + " sleep 0.2 mouseup 1 sleep 0.3");
    Do(at(pressX, pressY) + " sleep 0.3 mousedown 1 sleep 0.2 " + at(dropX, pressY + z) + " sleep 0.2 "
       + at(dropX, dropY) + " sleep 0.2 mouseup 1 sleep 0.3");
    Do("key ctrl+s");

    std::vector<SavedLink> expected = before.links;
    expected[static_cast<std::size_t>(bent - before.links.begin())].bends = {
        PointF(std::round((dropX + before.offset.X) / z), std::round((dropY + before.offset.Y) / z))};
    expected.push_back(added);
    LinkLayout after;
    EXPECT_TRUE(WaitFor([&] {
        after = ReadLinkLayout(schematic);
        return after.links.size() == expected.size();
    })) << "the file holds one link more";
    EXPECT_TRUE(after.links == expected) << "only the new link and the bend point changed";
    bool unmoved = after.connectors.size() == before.connectors.size();
    for (std::size_t i = 0; unmoved && i < before.connectors.size(); ++i)
        unmoved = after.connectors[i].size() == before.connectors[i].size()
                  && std::equal(before.connectors[i].begin(), before.connectors[i].end(), after.connectors[i].begin(),
                                [](const PointF& p, const PointF& q) { return p.Equals(q); });
    EXPECT_TRUE(unmoved) << "no component moved";
    EXPECT_EQ(CloseAndWait(), 0);
}
