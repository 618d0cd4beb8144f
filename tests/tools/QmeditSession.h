#pragma once

// A qmedit process for tests that drive its window: under an X server of
// the test's own, with the user's folders in the test's folder, driven with
// xdotool; and the frame's status line as the window keeps it.

#include "tests/tools/TestXServer.h"
#include "tests/tools/ToolTestFiles.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// The frame's status line, which it keeps in its window's QM_STATUS_TEXT property.
inline std::string StatusLine(Display* display, unsigned long window)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    const Atom name = XInternAtom(display, "QM_STATUS_TEXT", False);
    if (XGetWindowProperty(display, window, name, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after,
                           &data)
            == Success
        && data) {
        text.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    return text;
}

inline int IgnoreXError(Display* /*display*/, XErrorEvent* /*error*/)
{
    return 0;
}

// The mapped top-level windows of the display that keep (window, attributes)
// takes. A window that goes between the listing and the question about it
// (the editor makes and drops windows while it starts) is left out.
template <class Keep>
inline std::vector<Window> MappedTopLevels(Display* display, Keep keep)
{
    std::vector<Window> found;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return found;
    XSync(display, False);
    const XErrorHandler kept = XSetErrorHandler(IgnoreXError);
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable && keep(children[i], a))
            found.push_back(children[i]);
    }
    XSync(display, False);
    XSetErrorHandler(kept);
    XFree(children);
    return found;
}

// How many windows below of (children, their children, ...) are mapped and
// viewable: an edit box or a list that opens inside a window adds to it.
inline int MappedDescendants(Display* display, Window of)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    int mapped = 0;
    if (!XQueryTree(display, of, &root, &parent, &children, &count))
        return 0;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable)
            mapped += 1 + MappedDescendants(display, children[i]);
    }
    if (children)
        XFree(children);
    return mapped;
}

// The top-level window that holds the display's input focus, itself or in
// one of its children (a dialog's text field takes the focus of its own),
// or None.
inline Window FocusedTopLevel(Display* display)
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (focus == None || focus == PointerRoot)
        return None;
    XSync(display, False);
    const XErrorHandler kept = XSetErrorHandler(IgnoreXError);
    const Window rootWindow = DefaultRootWindow(display);
    for (;;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, focus, &root, &parent, &children, &count)) {
            focus = None; // gone meanwhile
            break;
        }
        if (children)
            XFree(children);
        if (parent == rootWindow || parent == None)
            break;
        focus = parent;
    }
    XSync(display, False);
    XSetErrorHandler(kept);
    return focus;
}

// Waits, for at most 30 s, until window has the display's input focus: a
// box qmedit shows takes it once it is mapped. Keys typed before then reach
// the window that had it, and xdotool sends a key to a window without the
// focus as an event of its own, which the box may be gone for when its
// release follows. True when it has the focus.
inline bool WaitForInputFocus(Display* display, Window window)
{
    for (int attempt = 0; attempt < 300; ++attempt) {
        if (FocusedTopLevel(display) == window)
            return true;
        usleep(100 * 1000);
    }
    return false;
}

// The whole screen of the X server (menus and tooltips included) as a
// picture under the name in the build's tests/output/qmedit.
inline void KeepScreen(const TestXServer& x, const TempFolder& folder, const std::string& name)
{
    const std::string kept = std::string(QM_BINARY_DIR) + "/tests/output/qmedit";
    std::filesystem::create_directories(kept);
    RunShell("DISPLAY=" + x.Display() + " import -window root " + kept + "/" + name, folder);
    std::printf("kept the screen as %s/%s\n", kept.c_str(), name.c_str());
}

// The mapped top-level window other than frame that holds the display's
// input focus, or 0: a box or dialog qmedit shows beside its window (the
// window layer makes them pop-ups, as it makes tooltips and menus, but
// only a box or dialog takes the keyboard).
inline Window FocusedDialog(Display* display, Window frame)
{
    const Window focus = FocusedTopLevel(display);
    if (focus == frame || focus == None)
        return 0;
    const std::vector<Window> shown =
        MappedTopLevels(display, [focus](Window w, const XWindowAttributes&) { return w == focus; });
    return shown.empty() ? 0 : focus;
}

// Waits, for at most 60 s, for qmedit (editor, whose window is window on
// the display named displayName) to end after its window was asked to
// close. A box that opens meanwhile, the question whether to save the
// changes, is answered Don't Save (Tab from Save to it, then Return) once
// it holds the keyboard. The exit status; -1 when qmedit did not exit.
inline int WaitForExitDiscarding(Display* display, unsigned long window, pid_t editor, const std::string& displayName)
{
    bool answered = false;
    for (int attempt = 0; attempt < 600; ++attempt) {
        int status = 0;
        if (waitpid(editor, &status, WNOHANG) == editor)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (!answered && FocusedDialog(display, window))
            answered = std::system(("DISPLAY=" + displayName + " xdotool key Tab key Return").c_str()) == 0;
        usleep(100 * 1000);
    }
    kill(editor, SIGKILL);
    waitpid(editor, nullptr, 0);
    return -1;
}

// qmedit started on a schematic under an X server of the test's own, its
// window found by its title, driven with xdotool; the process is ended
// when the test ends.
class QmeditSession : public ::testing::Test {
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

    // more: further arguments after the schematic and its size. An empty
    // schematic starts qmedit without a file, on a new schematic. HOME is
    // the test's folder's "home", where exports go (into .vst).
    void Start(const std::string& schematic, std::vector<std::string> more = {})
    {
        std::vector<std::string> arguments = {QMEDIT, "--size", "640x480"};
        if (!schematic.empty())
            arguments.insert(arguments.begin() + 1, schematic);
        std::filesystem::create_directories(folder.path / "home");
        arguments.insert(arguments.end(), more.begin(), more.end());
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        editor = fork();
        if (editor == 0) {
            setenv("DISPLAY", x.Display().c_str(), 1);
            setenv("HOME", (folder / "home").c_str(), 1);
            setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
            execv(QMEDIT, argv.data());
            _exit(127);
        }
        for (int attempt = 0; attempt < 600 && !window; ++attempt) {
            const ShellResult found = RunShell(Xdotool("search --name '^qmedit( - .*)?$'"), folder);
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
    std::string At(float px, float py) const
    {
        return "mousemove --window " + std::to_string(window) + " " + std::to_string(std::lround(px)) + " "
               + std::to_string(std::lround(py));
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

    // The pixels of a region of the window as the X server shows them,
    // 0xRRGGBB row by row; empty when the region cannot be read.
    std::vector<std::uint32_t> Grab(int left, int top, int width, int height)
    {
        std::vector<std::uint32_t> pixels;
        XImage* image = XGetImage(display, window, left, top, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (!image)
            return pixels;
        for (int py = 0; py < height; ++py)
            for (int px = 0; px < width; ++px)
                pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, px, py)) & 0xFFFFFF);
        XDestroyImage(image);
        return pixels;
    }

    // The top-level window besides qmedit's that holds the keyboard (a
    // dialog, a box, the file chooser), once one does: 0 when none does
    // within 30 s.
    Window WaitForDialog()
    {
        Window found = 0;
        WaitFor([&] { return (found = FocusedDialog(display, window)) != 0; });
        return found;
    }
    // The window's title as the X server holds it.
    std::string Title() const
    {
        char* name = nullptr;
        std::string title;
        if (XFetchName(display, window, &name) && name) {
            title = name;
            XFree(name);
        }
        return title;
    }

    // Asks the window to close, as a window manager's close button does.
    void RequestClose()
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
    // Closes the window, changes not saved discarded, and waits for
    // qmedit to end: its exit status, -1 when it did not exit.
    int CloseAndWait()
    {
        RequestClose();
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
