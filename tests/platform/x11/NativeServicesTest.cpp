// The window layer's display services on an Xvfb of the test's own: the
// monitors and the work area the window manager publishes, the pointer
// moved by us and by xdotool, keys held down by xdotool, and files dragged
// onto a window of ours by a small XDND source client of the test's own
// (also text and a picture, to a window with a drop target).
//
// The window layer keeps its display connection for the process, so this
// program holds only tests that want the display.

#include "platform/Cursor.h"
#include "platform/DropTarget.h"
#include "platform/FileDrops.h"
#include "platform/MessageLoop.h"
#include "platform/Monitors.h"
#include "platform/NativeWindows.h"
#include "platform/Window.h"
#include "platform/WindowInput.h"
#include "platform/WindowMessages.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/TestXServer.h"

// gtest first: Xlib defines None.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace qmtest;

const TestXServer& Server()
{
    static const TestXServer server;
    return server;
}

bool PumpUntil(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < end)
        GetGuiLoop().Pump();
    return done();
}

// Runs a shell command to its end while the loop keeps answering.
void RunToEnd(const std::string& command)
{
    Peer peer(command);
    EXPECT_TRUE(PumpUntil([&] { return peer.HasEnded(); })) << command;
}

void SetWorkArea(Display* display, long x, long y, long w, long h)
{
    const long area[4] = {x, y, w, h};
    XChangeProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_WORKAREA", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(area), 4);
    XSync(display, False);
}

// Records the file drags that reach the window and accepts WAV files.
class DropProc : public IWindowProc {
public:
    LRESULT WindowProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_FILEDRAG)
            return 0;
        const auto& record = *reinterpret_cast<const CFileDragRecord*>(lParam);
        steps.push_back(static_cast<FileDragStep>(wParam));
        points.push_back(record.client);
        files = record.files;
        for (const CString& file : record.files)
            if (file.Right(4) == CString(".wav"))
                return 1;
        return 0;
    }
    std::vector<FileDragStep> steps;
    std::vector<POINT> points;
    std::vector<CString> files;
};

class NativeServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Server().Display().empty())
            GTEST_SKIP() << "Xvfb did not start";
        setenv("DISPLAY", Server().Display().c_str(), 1);
        m_display = XOpenDisplay(Server().Display().c_str());
        ASSERT_NE(m_display, nullptr);
        // The work area before the window layer connects: it reads it then.
        static const bool once = [this] {
            SetWorkArea(m_display, 0, 0, 1024, 700);
            return true;
        }();
        (void)once;
        m_top = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 100, 50, 400, 300, 0, 0, 0);
        XMapWindow(m_display, m_top);
        XSync(m_display, False);
        m_window =
            CreateWindowEx(0, "drop", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, qm::WrapNativeWindow(m_top), 0, &m_proc);
        ASSERT_NE(m_window, nullptr);
        ASSERT_NE(m_window->nativeId, 0u) << "the window has a window on the display";
        XSync(m_display, False);
    }
    void TearDown() override
    {
        if (m_window)
            DestroyWindow(m_window);
        if (m_display) {
            XDestroyWindow(m_display, m_top);
            XCloseDisplay(m_display);
        }
    }

    Display* m_display = nullptr;
    Window m_top = 0;
    HWND m_window = nullptr;
    DropProc m_proc;
};

TEST_F(NativeServicesTest, TheMonitorAndItsWorkAreaComeFromTheDisplay)
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfoA(MonitorFromWindow(m_window, MONITOR_DEFAULTTONEAREST), &info));
    // Xvfb's one screen of 1024 x 768.
    EXPECT_EQ(CRect(info.rcMonitor), CRect(0, 0, 1024, 768));
    EXPECT_EQ(CRect(info.rcWork), CRect(0, 0, 1024, 700));
    // A panel moved by the window manager: the work area follows.
    SetWorkArea(m_display, 0, 30, 1024, 738);
    EXPECT_TRUE(PumpUntil([&] {
        GetMonitorInfoA(MonitorFromWindow(m_window, MONITOR_DEFAULTTONEAREST), &info);
        return CRect(info.rcWork) == CRect(0, 30, 1024, 768);
    }));
    SetWorkArea(m_display, 0, 0, 1024, 700);
}

// The layer moves the pointer while it is over one of its windows (a drag
// that began there), never while it is over another program's.
TEST_F(NativeServicesTest, ThePointerMovesOnTheDisplay)
{
    RunToEnd("xdotool mousemove 150 100");
    ASSERT_TRUE(PumpUntil([&] { return qm::GetPointerWindow() == m_window; }));
    ASSERT_TRUE(SetCursorPos(123, 234));
    XSync(m_display, False);
    Window root, child;
    int x = 0, y = 0, wx, wy;
    unsigned int mask;
    XQueryPointer(m_display, DefaultRootWindow(m_display), &root, &child, &x, &y, &wx, &wy, &mask);
    EXPECT_EQ(x, 123);
    EXPECT_EQ(y, 234);
    RunToEnd("xdotool mousemove 301 302");
    POINT now{};
    ASSERT_TRUE(GetCursorPos(&now));
    EXPECT_EQ(now.x, 301);
    EXPECT_EQ(now.y, 302);
}

TEST_F(NativeServicesTest, KeysHeldOnTheDisplayAreDownForGetAsyncKeyState)
{
    const struct {
        const char* key;
        int virtualKey;
    } keys[] = {{"a", 'A'}, {"shift", VK_SHIFT}, {"F5", VK_F1 + 4}};
    for (const auto& k : keys) {
        EXPECT_EQ(GetAsyncKeyState(k.virtualKey) & 0x8000, 0) << k.key;
        RunToEnd(std::string("xdotool keydown ") + k.key);
        EXPECT_NE(GetAsyncKeyState(k.virtualKey) & 0x8000, 0) << k.key;
        RunToEnd(std::string("xdotool keyup ") + k.key);
        EXPECT_EQ(GetAsyncKeyState(k.virtualKey) & 0x8000, 0) << k.key;
    }
}

// Records the keys and the characters that reach the window.
class KeyProc : public IWindowProc {
public:
    LRESULT WindowProc(HWND, UINT message, WPARAM wParam, LPARAM) override
    {
        if (message == WM_KEYDOWN && wParam != static_cast<WPARAM>(VK_SHIFT))
            keys.push_back(static_cast<int>(wParam));
        else if (message == WM_CHAR)
            characters += static_cast<char>(wParam);
        return 0;
    }
    std::vector<int> keys;
    std::string characters;
};

// Each key typed on the display's US layout reaches the focused window as
// the virtual key of its key cap (the values of the Windows US layout) and
// its character; shifted symbols come with the key that types them.
TEST_F(NativeServicesTest, PunctuationTypedOnTheDisplayReachesTheWindowWithItsKeyAndCharacter)
{
    KeyProc proc;
    HWND window = CreateWindowEx(0, "keys", WS_CHILD | WS_VISIBLE, 0, 0, 200, 100, m_window, 0, &proc);
    ASSERT_NE(window, nullptr);
    XSync(m_display, False);
    ASSERT_TRUE(PumpUntil([&] {
        SetFocus(window);
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_display, &focus, &revert);
        return focus == window->nativeId;
    }));
    const struct {
        const char* keysym;
        int virtualKey;
        char character;
    } cases[] = {
        {"semicolon", 0xBA, ';'},   {"colon", 0xBA, ':'},      {"equal", 0xBB, '='},        {"plus", 0xBB, '+'},
        {"comma", 0xBC, ','},       {"less", 0xBC, '<'},       {"minus", 0xBD, '-'},        {"underscore", 0xBD, '_'},
        {"period", 0xBE, '.'},      {"greater", 0xBE, '>'},    {"slash", 0xBF, '/'},        {"question", 0xBF, '?'},
        {"grave", 0xC0, '`'},       {"asciitilde", 0xC0, '~'}, {"bracketleft", 0xDB, '['},  {"braceleft", 0xDB, '{'},
        {"backslash", 0xDC, '\\'},  {"bar", 0xDC, '|'},        {"bracketright", 0xDD, ']'}, {"braceright", 0xDD, '}'},
        {"apostrophe", 0xDE, '\''}, {"quotedbl", 0xDE, '"'},   {"exclam", '1', '!'},        {"numbersign", '3', '#'},
        {"parenleft", '9', '('},    {"parenright", '0', ')'},  {"space", VK_SPACE, ' '},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keysym);
        proc.keys.clear();
        proc.characters.clear();
        RunToEnd(std::string("xdotool key ") + c.keysym);
        EXPECT_TRUE(PumpUntil([&] { return !proc.characters.empty(); }));
        EXPECT_EQ(proc.keys, std::vector<int>{c.virtualKey});
        EXPECT_EQ(proc.characters, std::string(1, c.character));
    }
    DestroyWindow(window);
}

// ---- XDND -----------------------------------------------------------------------------------

// A drag source on a connection of its own, run on a thread of its own:
// enters the target, moves to a point, waits for the status, drops and
// waits for the end, answering the requests for its uri-list meanwhile.
class XdndSource {
public:
    // Offers the uri-list alone, or the types of offers (type, bytes) instead.
    XdndSource(const std::string& display, std::string uriList,
               std::vector<std::pair<std::string, std::string>> offers = {})
        : m_uriList(std::move(uriList)), m_offers(std::move(offers))
    {
        m_display = XOpenDisplay(display.c_str());
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 10, 10, 0, 0, 0);
        std::vector<Atom> types;
        for (const auto& offer : m_offers)
            types.push_back(Atom_(offer.first.c_str()));
        XChangeProperty(m_display, m_window, Atom_("XdndTypeList"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(types.data()), static_cast<int>(types.size()));
        XSetSelectionOwner(m_display, Atom_("XdndSelection"), m_window, CurrentTime);
        XSync(m_display, False);
    }
    ~XdndSource()
    {
        if (m_thread.joinable())
            m_thread.join();
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }

    // Starts the drag onto target at the root point; drop or leave at the end.
    void Start(Window target, int rootX, int rootY, bool drop)
    {
        m_thread = std::thread([=, this] { Drag(target, rootX, rootY, drop); });
    }
    // True once the drag has ended; the drag's thread is joined then, so
    // that what it wrote is seen as written before (helgrind does not
    // follow the atomic flag).
    bool Done()
    {
        if (m_done && m_thread.joinable())
            m_thread.join();
        return m_done;
    }
    bool accepted = false; // the status of the position
    bool finished = false; // a finished message came
    bool taken = false;    // the finished message said the drop was taken

private:
    Atom Atom_(const char* name) { return XInternAtom(m_display, name, False); }

    void Send(Window target, const char* type, long l1, long l2, long l3, long l4)
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = target;
        e.xclient.message_type = Atom_(type);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(m_window);
        e.xclient.data.l[1] = l1;
        e.xclient.data.l[2] = l2;
        e.xclient.data.l[3] = l3;
        e.xclient.data.l[4] = l4;
        XSendEvent(m_display, target, False, NoEventMask, &e);
        XFlush(m_display);
    }

    // Waits for a client message of that type, answering selection requests.
    bool Await(const char* type, XClientMessageEvent& message)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            while (XPending(m_display)) {
                XEvent e;
                XNextEvent(m_display, &e);
                if (e.type == SelectionRequest)
                    Answer(e.xselectionrequest);
                else if (e.type == ClientMessage && e.xclient.message_type == Atom_(type)) {
                    message = e.xclient;
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    void Answer(const XSelectionRequestEvent& request)
    {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = request.property;
        const std::string* bytes = m_offers.empty() && request.target == Atom_("text/uri-list") ? &m_uriList : nullptr;
        for (const auto& offer : m_offers)
            if (request.target == Atom_(offer.first.c_str()))
                bytes = &offer.second;
        if (bytes)
            XChangeProperty(m_display, request.requestor, request.property, request.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(bytes->data()), static_cast<int>(bytes->size()));
        else
            reply.property = None;
        XSendEvent(m_display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(m_display);
    }

    void Drag(Window target, int rootX, int rootY, bool drop)
    {
        if (m_offers.empty())
            Send(target, "XdndEnter", 5L << 24, static_cast<long>(Atom_("text/uri-list")), 0, 0);
        else
            Send(target, "XdndEnter", (5L << 24) | 1, 0, 0, 0); // the types are in the list

        Send(target, "XdndPosition", 0, (static_cast<long>(rootX) << 16) | rootY, CurrentTime,
             static_cast<long>(Atom_("XdndActionCopy")));
        XClientMessageEvent status{};
        if (Await("XdndStatus", status))
            accepted = (status.data.l[1] & 1) != 0;
        if (drop) {
            Send(target, "XdndDrop", 0, CurrentTime, 0, 0);
            XClientMessageEvent end{};
            finished = Await("XdndFinished", end);
            taken = finished && (end.data.l[1] & 1) != 0;
        } else {
            Send(target, "XdndLeave", 0, 0, 0, 0);
        }
        m_done = true;
    }

    Display* m_display;
    Window m_window;
    std::string m_uriList;
    std::vector<std::pair<std::string, std::string>> m_offers;
    std::thread m_thread;
    std::atomic<bool> m_done{false};
};

TEST_F(NativeServicesTest, OurWindowsAreXdndAware)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(m_display, m_window->nativeId, XInternAtom(m_display, "XdndAware", False), 0, 1, False,
                                 XA_ATOM, &type, &format, &count, &after, &data),
              Success);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(*reinterpret_cast<long*>(data), 5);
    XFree(data);
}

TEST_F(NativeServicesTest, FilesDroppedByAnotherClientReachTheWindow)
{
    // The window's top-left corner lies at (100, 50) on the screen.
    XdndSource source(Server().Display(), "file:///tmp/a%20b.wav\r\n# a comment\r\nfile://host/tmp/c.txt\r\n");
    source.Start(m_window->nativeId, 130, 90, true);
    ASSERT_TRUE(PumpUntil([&] { return source.Done(); }));
    EXPECT_TRUE(source.accepted);
    EXPECT_TRUE(source.finished);
    EXPECT_TRUE(source.taken);
    ASSERT_EQ(m_proc.steps, (std::vector<FileDragStep>{FileDragStep::Over, FileDragStep::Dropped}));
    EXPECT_EQ(m_proc.points[0].x, 30);
    EXPECT_EQ(m_proc.points[0].y, 40);
    EXPECT_EQ(m_proc.files, (std::vector<CString>{"/tmp/a b.wav", "/tmp/c.txt"}));
}

TEST_F(NativeServicesTest, RefusedFilesAreNotDroppedAndALeaveIsDelivered)
{
    XdndSource refused(Server().Display(), "file:///tmp/only.txt\r\n");
    refused.Start(m_window->nativeId, 130, 90, true);
    ASSERT_TRUE(PumpUntil([&] { return refused.Done(); }));
    EXPECT_FALSE(refused.accepted);
    EXPECT_TRUE(refused.finished);
    EXPECT_FALSE(refused.taken);
    m_proc.steps.clear();
    XdndSource passing(Server().Display(), "file:///tmp/x.wav\r\n");
    passing.Start(m_window->nativeId, 130, 90, false);
    ASSERT_TRUE(PumpUntil([&] { return passing.Done() && m_proc.steps.size() == 2; }));
    EXPECT_TRUE(passing.accepted);
    EXPECT_EQ(m_proc.steps, (std::vector<FileDragStep>{FileDragStep::Over, FileDragStep::Left}));
}

// Ten thousand files, a name with a line break and a path of 5,000
// characters arrive whole.
TEST_F(NativeServicesTest, LargeAndOddFileListsArriveWhole)
{
    std::string list;
    for (int i = 0; i < 10000; ++i)
        list += "file:///tmp/many/" + std::to_string(i) + ".wav\r\n";
    list += "file:///tmp/line%0Abreak.wav\r\n";
    const std::string longName(4990, 'n');
    list += "file:///tmp/" + longName + ".wav\r\n";
    XdndSource source(Server().Display(), list);
    source.Start(m_window->nativeId, 130, 90, true);
    ASSERT_TRUE(PumpUntil([&] { return source.Done(); }));
    EXPECT_TRUE(source.taken);
    ASSERT_EQ(m_proc.files.size(), 10002u);
    EXPECT_EQ(m_proc.files[9999], CString("/tmp/many/9999.wav"));
    EXPECT_EQ(m_proc.files[10000], CString("/tmp/line\nbreak.wav"));
    EXPECT_EQ(m_proc.files[10001].GetLength(), static_cast<int>(5 + longName.size() + 4));
}

// A window's drop target hears the drag's steps, with the text (CP1252)
// and the picture fetched from the source when it asks for them at the
// drop; a drag it refuses ends in a leave.
class RecordingTarget : public COleDropTarget {
public:
    DROPEFFECT OnDragEnter(HWND, COleDataObject* data, DWORD, CPoint point) override
    {
        steps.push_back("enter");
        points.push_back(point);
        return Answer(data);
    }
    DROPEFFECT OnDragOver(HWND, COleDataObject* data, DWORD, CPoint) override
    {
        steps.push_back("over");
        return Answer(data);
    }
    bool OnDrop(HWND, COleDataObject* data, DROPEFFECT, CPoint) override
    {
        steps.push_back("drop");
        text = data->GetTextBlock();
        picture = data->GetPictureBytes();
        return true;
    }
    void OnDragLeave(HWND) override { steps.push_back("leave"); }
    DROPEFFECT Answer(COleDataObject* data)
    {
        return wanted && data->IsDataAvailable(CF_TEXT) && data->IsDataAvailable(CF_BITMAP) ? DROPEFFECT_COPY
                                                                                            : DROPEFFECT_NONE;
    }
    bool wanted = true;
    std::vector<std::string> steps;
    std::vector<POINT> points;
    std::string text, picture;
};

TEST_F(NativeServicesTest, ADropTargetHearsTheDragAndFetchesTextAndPictureAtTheDrop)
{
    RecordingTarget target;
    ASSERT_TRUE(target.Register(m_window));
    const std::string png("\x89PNG\r\n\x1a\n\0\0 picture bytes", 24);
    const std::vector<std::pair<std::string, std::string>> offers{{"text/plain;charset=utf-8", "gr\xC3\xBC\xC3\x9F"
                                                                                               "e"},
                                                                  {"image/png", png},
                                                                  {"text/x-other", "-"}};
    XdndSource source(Server().Display(), "", offers);
    source.Start(m_window->nativeId, 130, 90, true);
    ASSERT_TRUE(PumpUntil([&] { return source.Done(); }));
    EXPECT_TRUE(source.accepted);
    EXPECT_TRUE(source.taken);
    EXPECT_EQ(target.steps, (std::vector<std::string>{"enter", "drop"}));
    ASSERT_EQ(target.points.size(), 1u);
    EXPECT_EQ(target.points[0].x, 30);
    EXPECT_EQ(target.points[0].y, 40);
    EXPECT_EQ(target.text, "gr\xFC\xDF"
                           "e")
        << "UTF-8 becomes CP1252";
    EXPECT_EQ(target.picture, png);
    EXPECT_TRUE(m_proc.steps.empty()) << "no WM_FILEDRAG beside the target";

    target.steps.clear();
    target.wanted = false;
    XdndSource refused(Server().Display(), "", offers);
    refused.Start(m_window->nativeId, 130, 90, true);
    ASSERT_TRUE(PumpUntil([&] { return refused.Done(); }));
    EXPECT_FALSE(refused.accepted);
    EXPECT_FALSE(refused.taken);
    EXPECT_EQ(target.steps, (std::vector<std::string>{"enter", "leave"}));
    target.Revoke();
}

TEST(UriLists, FileUrisBecomePaths)
{
    const struct {
        const char* list;
        std::vector<CString> paths;
    } cases[] = {
        {"file:///a/b.wav\r\nfile:///c%25d\r\n", {"/a/b.wav", "/c%d"}},
        {"file:/plain\nhttp://example.org/x\n#file:///comment\n", {"/plain"}},
        {"file://host\r\nfile:///zero%00byte\r\nfile:///bad%zz\r\n", {"/bad%zz"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qm::FilePathsOfUriList(c.list), c.paths) << c.list;
}

} // namespace
