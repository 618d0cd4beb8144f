/*
 * Gives a plug-in's editor a mapped X11 window and drives it for a set time. The constructor
 * connects, sizes the window from effEditGetRect and waits until it is mapped; Run then opens the
 * editor in it, alternates Pump with effEditIdle, and closes the editor again. CountLeftovers is
 * of use after Run, when the plug-in should have let go of its windows, resources and threads. The
 * static Resize has no object to work on, so it reaches the live host through the file's globals,
 * which the constructor fills last and the destructor disarms first.
 */
#include "tools/qmhost/EditorHost.h"

#include "tools/qmhost/HostError.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/XTest.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <thread>

namespace {

// Slept after each round's work, so a round takes 20 ms plus whatever the plug-in's idle call
// needs.
constexpr auto kIdlePeriod = std::chrono::milliseconds(20);

CEditorHost* g_host = nullptr; // the one editor host of the process
_XDisplay* g_hostDisplay = nullptr;
unsigned long g_hostWindow = 0;
XErrorHandler g_previousErrorHandler = nullptr; // Xlib's before ours, put back after the close

// Xlib's own handler ends the process on any error, the plug-in's requests'
// included; this one reports the error and lets the host go on.
int ReportXError(Display* display, XErrorEvent* error)
{
    // Xlib ignores the return value and forbids protocol requests from inside an error handler;
    // XGetErrorText only looks the text up.
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "qmhost: X error: %s (request %d.%d)\n", text, error->request_code, error->minor_code);
    return 0;
}

} // namespace

CEditorHost::CEditorHost(const CPluginLoader& plugin) : m_plugin(plugin)
{
    m_display = XOpenDisplay(nullptr);
    if (!m_display)
        throw CHostError("edit needs an X11 display: none answers at DISPLAY");
    // The handler is one per process, so it also catches errors on connections the plug-in opens
    // itself.
    g_previousErrorHandler = XSetErrorHandler(&ReportXError);
    // A plug-in that gives no rectangle leaves the window at 1 x 1. The lower bound of 1 matters
    // because X refuses windows of zero width or height.
    ERect* rect = nullptr;
    if (m_plugin.Dispatch(effEditGetRect, 0, 0, &rect) && rect) {
        m_width = std::max(1, rect->right - rect->left);
        m_height = std::max(1, rect->bottom - rect->top);
    }
    const int screen = DefaultScreen(m_display);
    m_window = XCreateSimpleWindow(m_display, RootWindow(m_display, screen), 0, 0, m_width, m_height, 0,
                                   BlackPixel(m_display, screen), BlackPixel(m_display, screen));
    XStoreName(m_display, m_window, "qmhost");
    // With this protocol announced, a window manager sends a ClientMessage when the user closes
    // the window, which Pump can handle, instead of cutting the connection.
    m_deleteAtom = XInternAtom(m_display, "WM_DELETE_WINDOW", False);
    Atom protocols[] = {m_deleteAtom};
    XSetWMProtocols(m_display, m_window, protocols, 1);
    // Must come before XMapWindow: without this mask no MapNotify is delivered and the loop below
    // would wait forever.
    XSelectInput(m_display, m_window, StructureNotifyMask);
    XMapWindow(m_display, m_window);
    for (XEvent event;;) {
        XNextEvent(m_display, &event);
        if (event.type == MapNotify)
            break;
    }
    // Set only now, so a size request the plug-in makes during effEditGetRect gets false from
    // Resize.
    g_host = this;
    g_hostDisplay = m_display;
    g_hostWindow = m_window;
}

CEditorHost::~CEditorHost()
{
    g_host = nullptr;
    XDestroyWindow(m_display, m_window);
    XCloseDisplay(m_display);
    // Put back after XCloseDisplay, because closing still syncs with the server and late errors
    // can arrive then.
    XSetErrorHandler(g_previousErrorHandler);
}

bool CEditorHost::Resize(int width, int height)
{
    if (!g_host || width <= 0 || height <= 0)
        return false;
    // The stored size is updated too, since SaveScreenshot measures and reads the window by it.
    g_host->m_width = width;
    g_host->m_height = height;
    XResizeWindow(g_hostDisplay, g_hostWindow, width, height);
    XFlush(g_hostDisplay);
    return true;
}

void CEditorHost::Pump()
{
    // XPending keeps XNextEvent from blocking when the queue is empty. Events other than the close
    // request are taken off the queue and dropped.
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == ClientMessage && static_cast<unsigned long>(event.xclient.data.l[0]) == m_deleteAtom)
            m_closed = true;
    }
}

bool CEditorHost::Run(double seconds, const std::optional<std::pair<int, int>>& click, const std::string& screenshot,
                      const std::string& until)
{
    // The window id itself travels in the pointer argument; it is not the address of one.
    m_plugin.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(m_window));
    XFlush(m_display);
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    bool clicked = false;
    // With zero seconds no round runs and the editor is just opened and closed. m_closed is never
    // reset, so after the user has closed the window a further Run also skips the loop and returns
    // false.
    while (!m_closed && std::chrono::steady_clock::now() < end) {
        // Once the file exists this is the last round: a round trip to the
        // server first, so that the events of input sent before the file was
        // written (xdotool closes its display, a sync, before it exits) have
        // reached us and are handled.
        std::error_code unused;
        const bool last = !until.empty() && std::filesystem::exists(until, unused);
        if (last)
            XSync(m_display, False);
        Pump();
        m_plugin.Dispatch(effEditIdle);
        if (last)
            break;
        // With 4 seconds the click comes in the first round at or after 2 seconds; the flag keeps
        // it to one. A run ended earlier by the file or the user may never click.
        if (click && !clicked && std::chrono::steady_clock::now() >= start + (end - start) / 2) {
            clicked = true;
            int x = 0, y = 0;
            Window child;
            // XTest moves the pointer in root window coordinates, so the point is translated from
            // the editor's. This is done at click time because the window may have been moved
            // since it was mapped.
            XTranslateCoordinates(m_display, m_window, DefaultRootWindow(m_display), click->first, click->second, &x,
                                  &y, &child);
            XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
            XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
            XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
            XFlush(m_display);
        }
        std::this_thread::sleep_for(kIdlePeriod);
    }
    // A screenshot that fails is reported after the editor has closed.
    std::exception_ptr failed;
    // The picture has to be taken before effEditClose, while the editor's content is still in the
    // window. The exception is held so that the plug-in gets its close call even when saving
    // fails.
    if (!screenshot.empty() && !m_closed) {
        try {
            SaveScreenshot(screenshot);
        } catch (...) {
            failed = std::current_exception();
        }
    }
    m_plugin.Dispatch(effEditClose);
    XSync(m_display, False);
    if (failed)
        std::rethrow_exception(failed);
    return !m_closed;
}

void CEditorHost::SaveScreenshot(const std::string& path)
{
    XSync(m_display, False);
    // The display keeps no picture of what lies off the screen, so a window
    // that reaches past it cannot be read (the server answers BadMatch).
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(m_display, m_window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
    const int screen = DefaultScreen(m_display);
    const int screenWidth = DisplayWidth(m_display, screen), screenHeight = DisplayHeight(m_display, screen);
    // For example, an editor 800 wide at x 1200 ends at 2000 and is refused on a screen 1920 wide.
    if (x < 0 || y < 0 || x + m_width > screenWidth || y + m_height > screenHeight)
        throw CHostError("cannot write " + path + ": the editor, " + std::to_string(m_width) + " x "
                         + std::to_string(m_height) + " pixels at (" + std::to_string(x) + ", " + std::to_string(y)
                         + "), reaches past the screen of " + std::to_string(screenWidth) + " x "
                         + std::to_string(screenHeight) + ", and the display keeps no picture of that part");
    XImage* image = XGetImage(m_display, m_window, 0, 0, m_width, m_height, AllPlanes, ZPixmap);
    if (!image)
        throw CHostError("the window's picture could not be read");
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, m_width, m_height);
    // Cairo wants a flush before its pixels are touched directly and a mark_dirty afterwards, or
    // it may work from stale data.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // The stride counts bytes and may exceed the row's pixels, so the row is found on the byte
    // pointer before the cast to 32-bit pixels. The mask clears the top byte, which RGB24 leaves
    // unused.
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            reinterpret_cast<std::uint32_t*>(data + y * stride)[x] =
                static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
    cairo_surface_mark_dirty(surface);
    XDestroyImage(image);
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        throw CHostError("cannot write " + path);
}

CEditorLeftovers CEditorHost::CountLeftovers()
{
    CEditorLeftovers left;
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(m_display, m_window, &root, &parent, &children, &count)) {
        left.childWindows = static_cast<int>(count);
        XFree(children);
    }
    int clientCount = 0;
    XResClient* clients = nullptr;
    if (XResQueryClients(m_display, &clientCount, &clients)) {
        for (int i = 0; i < clientCount; ++i) {
            // A client's ids share its base, and the mask covers the bits it may choose. With base
            // 0x400000 and mask 0x1FFFFF, window 0x400001 reduces to 0x400000, so that client is
            // the host.
            if ((m_window & ~clients[i].resource_mask) == clients[i].resource_base)
                continue; // the host's own connection
            int types = 0;
            XResType* typeCounts = nullptr;
            if (XResQueryClientResources(m_display, clients[i].resource_base, &types, &typeCounts)) {
                for (int t = 0; t < types; ++t)
                    left.resources += typeCounts[t].count;
                XFree(typeCounts);
            }
        }
        XFree(clients);
    }
    // Linux lists one directory per thread here, so the count includes the host's own threads, the
    // main one among them.
    left.threads = static_cast<int>(
        std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator()));
    return left;
}
