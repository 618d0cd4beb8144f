// The X11 back end of the window layer: one connection to the display per
// process, opened when the first native window is wrapped (the host's editor
// window) and kept until the process ends. Each window record under a native
// window gets an X window of its own; its picture is copied there with cairo,
// and the display's pointer, key and focus events are handed to the window
// layer's input. The connection is an event source of the GUI loop, so every
// Xlib call runs on the loop's thread.
//
// The CLIPBOARD and PRIMARY selections are owned by an unmapped window of
// the connection's own, which answers other clients' requests for them as
// UTF-8 (or Latin-1 STRING) text, or, for a picture put on CLIPBOARD, as
// the bytes of a PNG file (target image/png): in one property, or for texts above
// kIncrementalChunk bytes incrementally (the property says INCR, and each
// time the requestor deletes it the next chunk follows, then an empty
// one). Reading a selection waits for its owner's answer on the loop's
// thread, taking only that answer from the queue, and takes an incremental
// answer chunk by chunk the same way.
//
// The monitors and their work areas come from RandR (libXrandr, loaded on
// first use) and the window manager's _NET_WORKAREA, read when the
// connection opens and again when the work area changes. Key states for
// GetAsyncKeyState are read on a second connection of their own, behind a
// lock, since they are asked for from any thread.
//
// Drags from other programs arrive by XDND (version 5): every window of
// ours is XdndAware; the file list (text/uri-list) is fetched once per drag,
// at its first position, so that the window can decide whether it accepts
// the files while they are dragged over it. A window with a drop target
// hears every drag as its steps, with what is offered: the files, text
// (UTF-8 or Latin-1 text types) and a picture (image/png), the last two
// fetched only when the target asks for them; other windows hear file
// drags as WM_FILEDRAG.
//
// Errors of our connection are logged and dropped (a host may destroy its
// window before it closes the editor); errors of other connections in the
// process go to the handler that was installed before ours.

#include "platform/Cp1252.h"
#include "platform/DebugOutput.h"
#include "platform/DropTarget.h"
#include "platform/DynamicLibrary.h"
#include "platform/FileDrops.h"
#include "platform/KeySymbols.h"
#include "platform/Monitors.h"
#include "platform/NativeWindows.h"
#include "platform/Window.h"
#include "platform/WindowInput.h"
#include "platform/WindowMessages.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>
#include <cairo.h>

#include <X11/Xatom.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

// Texts above this size cross incrementally; the X server's largest request
// is often not much larger than this.
constexpr std::size_t kIncrementalChunk = 256 * 1024;

Display* g_display = nullptr; // the one connection; never closed
int (*g_previousHandler)(Display*, XErrorEvent*) = nullptr;
int g_lastError = 0; // the last error of our connection since it was cleared

int OnXError(Display* display, XErrorEvent* error)
{
    if (display != g_display)
        return g_previousHandler ? g_previousHandler(display, error) : 0;
    g_lastError = error->error_code;
    char text[128] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    char line[256];
    std::snprintf(line, sizeof line, "X11 error %d (%s) on request %d", error->error_code, text, error->request_code);
    OutputDebugStringA(line);
    return 0;
}

// The font cursors that stand for the standard cursors.
struct CursorRow {
    int id;
    unsigned int shape;
};
constexpr CursorRow kCursorTable[] = {
    {32512, XC_left_ptr},
    {32513, XC_xterm},
    {32514, XC_watch},
    {32515, XC_crosshair},
    {32516, XC_sb_up_arrow},
    {32642, XC_bottom_right_corner},
    {32643, XC_bottom_left_corner},
    {32644, XC_sb_h_double_arrow},
    {32645, XC_sb_v_double_arrow},
    {32646, XC_fleur},
    {32648, XC_X_cursor},
    {32649, XC_hand2},
};

class CX11Windows final : public INativeWindows, public IEventSource {
public:
    explicit CX11Windows(Display* display) : m_display(display), m_root(DefaultRootWindow(display))
    {
        // The work area's changes; other clients select on the root too.
        XSelectInput(m_display, m_root, PropertyChangeMask);
        ReadMonitors();
        GetGuiLoop().AddEventSource(this);
    }

    // ---- INativeWindows -----------------------------------------------------------
    unsigned long Create(HWND window, unsigned long parentId) override
    {
        g_lastError = 0;
        XWindowAttributes parent;
        if (!XGetWindowAttributes(m_display, parentId, &parent) || g_lastError)
            return 0;
        XSetWindowAttributes attributes = Attributes();
        const unsigned long id =
            Made(CreateWindow(parentId, window, CWBackPixmap | CWBitGravity | CWEventMask, attributes),
                 Native{window, parent.visual, nullptr});
        if (id) {
            const long version = kXdndVersion;
            XChangeProperty(m_display, id, Atom_("XdndAware"), XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&version), 1);
        }
        return id;
    }

    unsigned long CreatePopup(HWND window) override
    {
        g_lastError = 0;
        XSetWindowAttributes attributes = Attributes();
        attributes.override_redirect = True;
        attributes.save_under = True;
        const unsigned long mask = CWBackPixmap | CWBitGravity | CWOverrideRedirect | CWSaveUnder | CWEventMask;
        return Made(CreateWindow(m_root, window, mask, attributes),
                    Native{window, DefaultVisual(m_display, DefaultScreen(m_display)), nullptr});
    }

    unsigned long CreateFramed(HWND window) override
    {
        g_lastError = 0;
        XSetWindowAttributes attributes = Attributes();
        const Window id = CreateWindow(m_root, window, CWBackPixmap | CWBitGravity | CWEventMask, attributes);
        Atom close = XInternAtom(m_display, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(m_display, id, &close, 1);
        if (!Made(id, Native{window, DefaultVisual(m_display, DefaultScreen(m_display)), nullptr, true}))
            return 0;
        SetTitle(id, Cp1252ToUtf8(window->title));
        return id;
    }

    void SetTitle(unsigned long nativeId, const std::string& utf8) override
    {
        if (!m_windows.contains(nativeId))
            return;
        const auto* text = reinterpret_cast<const unsigned char*>(utf8.data());
        const int length = static_cast<int>(utf8.size());
        XChangeProperty(m_display, nativeId, XInternAtom(m_display, "_NET_WM_NAME", False), Utf8Atom(), 8,
                        PropModeReplace, text, length);
        const std::string latin = Utf8ToLatin(utf8);
        XChangeProperty(m_display, nativeId, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(latin.data()), static_cast<int>(latin.size()));
        XFlush(m_display);
    }

    void Destroy(unsigned long nativeId) override
    {
        auto it = m_windows.find(nativeId);
        if (it == m_windows.end())
            return;
        if (it->second.surface)
            cairo_surface_destroy(it->second.surface);
        m_windows.erase(it);
        XDestroyWindow(m_display, nativeId);
        // Synchronously: a host closes the editor and then destroys or reuses
        // its own window, on its own connection, and must find ours gone.
        XSync(m_display, False);
    }

    void SetVisible(unsigned long nativeId, bool visible) override
    {
        auto it = m_windows.find(nativeId);
        if (it == m_windows.end())
            return;
        if (visible != it->second.mapped) {
            it->second.mapped = visible;
            // The window and what it holds show their pictures again once
            // the server exposes them.
            Unexpose(it->second.window);
        }
        if (visible)
            XMapWindow(m_display, nativeId);
        else
            XUnmapWindow(m_display, nativeId);
        XFlush(m_display);
    }

    bool IsExposed(unsigned long nativeId) override
    {
        auto it = m_windows.find(nativeId);
        return it != m_windows.end() && it->second.exposed;
    }

    void Place(unsigned long nativeId, const RECT& rect) override
    {
        auto it = m_windows.find(nativeId);
        if (it == m_windows.end())
            return;
        const CRect r(rect);
        if (nativeId == m_resizing) {
            if (it->second.surface)
                cairo_xlib_surface_set_size(it->second.surface, std::max<int>(r.Width(), 1),
                                            std::max<int>(r.Height(), 1));
            return;
        }
        if (it->second.framed)
            SetSizeHints(nativeId, it->second.window, r);
        XMoveResizeWindow(m_display, nativeId, r.left, r.top, std::max<int>(r.Width(), 1),
                          std::max<int>(r.Height(), 1));
        if (it->second.surface)
            cairo_xlib_surface_set_size(it->second.surface, std::max<int>(r.Width(), 1), std::max<int>(r.Height(), 1));
        XFlush(m_display);
    }

    void Present(HWND window, const RECT& area) override
    {
        auto it = m_windows.find(window->nativeId);
        CRect part(area);
        part.IntersectRect(part, CRect(0, 0, window->rect.Width(), window->rect.Height()));
        if (it == m_windows.end() || part.IsRectEmpty())
            return;
        Native& native = it->second;
        if (!native.surface)
            native.surface = cairo_xlib_surface_create(m_display, window->nativeId, native.visual,
                                                       std::max<int>(window->rect.Width(), 1),
                                                       std::max<int>(window->rect.Height(), 1));
        cairo_t* cr = cairo_create(native.surface);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, qm::GetWindowPicture(window), 0, 0);
        cairo_rectangle(cr, part.left, part.top, part.Width(), part.Height());
        cairo_fill(cr);
        cairo_destroy(cr);
        cairo_surface_flush(native.surface);
        XFlush(m_display);
    }

    void TakeFocus(unsigned long nativeId) override
    {
        XWindowAttributes attributes;
        if (!m_windows.contains(nativeId) || !XGetWindowAttributes(m_display, nativeId, &attributes)
            || attributes.map_state != IsViewable)
            return;
        XSetInputFocus(m_display, nativeId, RevertToParent, CurrentTime);
        XFlush(m_display);
    }

    void ShowCursorShape(unsigned long nativeId, int cursorId, bool hidden) override
    {
        if (!m_windows.contains(nativeId))
            return;
        XDefineCursor(m_display, nativeId, hidden ? BlankCursor() : FontCursor(cursorId));
        XFlush(m_display);
    }

    bool GetScreenOrigin(unsigned long nativeId, POINT& origin) override
    {
        int x = 0, y = 0;
        Window child;
        g_lastError = 0;
        if (!XTranslateCoordinates(m_display, nativeId, m_root, 0, 0, &x, &y, &child) || g_lastError)
            return false;
        origin = POINT{x, y};
        return true;
    }

    bool GetPointerPosition(POINT& screen) override
    {
        Window root, child;
        int rootX, rootY, x, y;
        unsigned int mask;
        if (!XQueryPointer(m_display, m_root, &root, &child, &rootX, &rootY, &x, &y, &mask))
            return false;
        screen = POINT{rootX, rootY};
        return true;
    }

    void WarpPointer(const POINT& screen) override
    {
        XWarpPointer(m_display, None, m_root, 0, 0, 0, 0, screen.x, screen.y);
        XFlush(m_display);
    }

    void OwnSelection(bool primary, const std::string& utf8) override
    {
        const Atom selection = SelectionAtom(primary);
        m_owned[selection] = utf8;
        if (!primary)
            m_clipboardPng.reset();
        XSetSelectionOwner(m_display, selection, SelectionWindow(), CurrentTime);
        XFlush(m_display);
    }

    void OwnClipboardImage(const std::string& png) override
    {
        const Atom selection = SelectionAtom(false);
        m_owned.erase(selection);
        m_clipboardPng = png;
        XSetSelectionOwner(m_display, selection, SelectionWindow(), CurrentTime);
        XFlush(m_display);
    }

    bool OwnsClipboardImage() override
    {
        return m_clipboardPng && XGetSelectionOwner(m_display, SelectionAtom(false)) == SelectionWindow();
    }

    bool ReadClipboardImage(std::string& png) override
    {
        const Atom selection = SelectionAtom(false);
        const Window owner = XGetSelectionOwner(m_display, selection);
        if (owner == None || owner == SelectionWindow())
            return false;
        Atom type = None;
        return FetchSelection(selection, Atom_("image/png"), CurrentTime, png, &type) && !png.empty();
    }

    bool ReadSelection(bool primary, std::string& utf8) override
    {
        const Atom selection = SelectionAtom(primary);
        const Window owner = XGetSelectionOwner(m_display, selection);
        if (owner == None)
            return false;
        const Window window = SelectionWindow();
        if (owner == window) {
            auto it = m_owned.find(selection);
            utf8 = it != m_owned.end() ? it->second : std::string();
            return it != m_owned.end();
        }
        Atom type = None;
        if (!FetchSelection(selection, Utf8Atom(), CurrentTime, utf8, &type))
            return false;
        if (type == XA_STRING)
            utf8 = LatinToUtf8(utf8);
        return true;
    }

    // Asks the selection's owner for it as target, and takes its answer, in
    // one property or incrementally; false when none came.
    bool FetchSelection(Atom selection, Atom target, Time time, std::string& bytes, Atom* typeOut)
    {
        const Window window = SelectionWindow();
        const Atom property = XInternAtom(m_display, "QM_SELECTION", False);
        XDeleteProperty(m_display, window, property);
        XConvertSelection(m_display, selection, target, property, window, time);
        XFlush(m_display);
        XEvent event;
        if (!WaitForEvent(window, SelectionNotify, event) || event.xselection.property == None)
            return false;
        // Changes of the property before the answer (earlier reads, the
        // owner's writing of this answer) say nothing about the chunks that
        // follow our deletion of it.
        XEvent stale;
        while (XCheckTypedWindowEvent(m_display, window, PropertyNotify, &stale)) {
        }
        Atom type = None;
        // The read deletes the property, which also asks an incremental
        // sender for its first chunk.
        if (!ReadTextProperty(window, property, bytes, &type)
            && (type != IncrementalAtom() || !ReadIncrementally(window, property, type, bytes)))
            return false;
        if (typeOut)
            *typeOut = type;
        return true;
    }

    // The 8-bit text of a property, deleted once read; false for none, for
    // another format, or for the start of an incremental transfer (whose
    // type typeOut then tells).
    bool ReadTextProperty(Window window, Atom property, std::string& text, Atom* typeOut)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // The whole property in one read (the length counts 32-bit units).
        if (XGetWindowProperty(m_display, window, property, 0, 0x7FFFFFFF / 4, True, AnyPropertyType, &type, &format,
                               &count, &after, &data)
                != Success
            || !data)
            return false;
        const bool isText = format == 8 && type != Atom_("INCR");
        if (isText)
            text.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
        if (typeOut)
            *typeOut = type;
        return isText;
    }

    bool IsKeyHeld(int virtualKey) override
    {
        std::lock_guard lock(m_stateMutex);
        if (!m_stateDisplay)
            m_stateDisplay = XOpenDisplay(DisplayString(m_display));
        if (!m_stateDisplay)
            return false;
        // The mouse buttons' virtual keys: left, right, middle.
        constexpr struct {
            int key;
            unsigned int mask;
        } kButtons[] = {{0x01, Button1Mask}, {0x02, Button3Mask}, {0x04, Button2Mask}};
        for (const auto& button : kButtons) {
            if (button.key != virtualKey)
                continue;
            Window root, child;
            int rootX, rootY, x, y;
            unsigned int mask = 0;
            XQueryPointer(m_stateDisplay, DefaultRootWindow(m_stateDisplay), &root, &child, &rootX, &rootY, &x, &y,
                          &mask);
            return (mask & button.mask) != 0;
        }
        char keys[32] = {};
        XQueryKeymap(m_stateDisplay, keys);
        for (int code = 8; code < 256; ++code) {
            if (!(keys[code / 8] & (1 << (code % 8))))
                continue;
            const KeySym keysym = XkbKeycodeToKeysym(m_stateDisplay, static_cast<KeyCode>(code), 0, 0);
            if (VirtualKeyOfKeysym(keysym) == virtualKey)
                return true;
        }
        return false;
    }

    // ---- IEventSource ----------------------------------------------------------------
    int GetFileDescriptor() override { return ConnectionNumber(m_display); }
    bool HasQueuedEvents() override { return XEventsQueued(m_display, QueuedAlready) > 0; }

    void DispatchEvents() override
    {
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            Handle(event);
        }
    }

private:
    struct Native {
        HWND window;              // the record the native window shows
        Visual* visual;           // the parent's, which the window shares
        cairo_surface_t* surface; // owned; made on the first copy
        bool framed = false;      // a top-level window of the window manager's
        bool mapped = false;      // asked to show
        bool exposed = false;     // its picture given to the display since it (or an ancestor) was last mapped
    };

    // The window and its descendants wait for their next exposure.
    void Unexpose(HWND window)
    {
        if (auto it = m_windows.find(window->nativeId); it != m_windows.end() && it->second.window == window)
            it->second.exposed = false;
        for (HWND child : window->children)
            Unexpose(child);
    }

    // Every native window shows a picture that covers all its pixels and
    // reports the pointer, the keys, the focus and its own end.
    static XSetWindowAttributes Attributes()
    {
        XSetWindowAttributes attributes{};
        attributes.background_pixmap = None;
        attributes.bit_gravity = NorthWestGravity;
        attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | LeaveWindowMask
                                | KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask;
        return attributes;
    }

    Window CreateWindow(Window parent, HWND window, unsigned long mask, XSetWindowAttributes& attributes)
    {
        const CRect& r = window->rect;
        return XCreateWindow(m_display, parent, r.left, r.top, std::max<int>(r.Width(), 1),
                             std::max<int>(r.Height(), 1), 0, CopyFromParent, InputOutput, CopyFromParent, mask,
                             &attributes);
    }

    // Keeps a window just made, or destroys it when the display refused a
    // request on the way; 0 then.
    unsigned long Made(Window id, const Native& native)
    {
        XSync(m_display, False);
        if (g_lastError) {
            XDestroyWindow(m_display, id);
            return 0;
        }
        m_windows[id] = native;
        return id;
    }

    // Where the window manager puts the frame at first, and a fixed size for
    // a window without a thick frame.
    void SetSizeHints(Window id, HWND window, const CRect& r)
    {
        XSizeHints hints{};
        hints.flags = USPosition | USSize;
        hints.x = r.left;
        hints.y = r.top;
        hints.width = std::max<int>(r.Width(), 1);
        hints.height = std::max<int>(r.Height(), 1);
        if (!(window->style & WS_THICKFRAME)) {
            hints.flags |= PMinSize | PMaxSize;
            hints.min_width = hints.max_width = hints.width;
            hints.min_height = hints.max_height = hints.height;
        }
        XSetWMNormalHints(m_display, id, &hints);
    }

    HWND RecordOf(Window id) const
    {
        auto it = m_windows.find(id);
        return it != m_windows.end() && IsWindow(it->second.window) ? it->second.window : nullptr;
    }

    static void NoteModifiers(unsigned int state)
    {
        qm::NoteModifiers((state & ShiftMask) != 0, (state & ControlMask) != 0, (state & Mod1Mask) != 0);
    }

    void Handle(XEvent& event)
    {
        if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete) {
            SendNextChunk(event.xproperty);
            return;
        }
        if (event.type == DestroyNotify) {
            // A requestor went in the middle of a transfer.
            std::erase_if(m_transfers, [&](const Transfer& t) { return t.requestor == event.xdestroywindow.window; });
            // The host destroyed its window, and ours with it.
            auto it = m_windows.find(event.xdestroywindow.window);
            if (it != m_windows.end()) {
                if (IsWindow(it->second.window))
                    it->second.window->nativeId = 0;
                if (it->second.surface)
                    cairo_surface_destroy(it->second.surface);
                m_windows.erase(it);
            }
            return;
        }
        if (event.type == MappingNotify) {
            // Another client changed the keyboard: later keys use the new map.
            XRefreshKeyboardMapping(&event.xmapping);
            return;
        }
        if (event.type == SelectionRequest) {
            AnswerSelectionRequest(event.xselectionrequest);
            return;
        }
        if (event.type == SelectionClear) {
            // A clear still queued from before we took the selection again
            // (a paste reads its answer past it) must not drop the new text.
            if (XGetSelectionOwner(m_display, event.xselectionclear.selection) == m_selectionWindow)
                return;
            m_owned.erase(event.xselectionclear.selection);
            if (event.xselectionclear.selection == SelectionAtom(false))
                m_clipboardPng.reset();
            return;
        }
        if (event.type == PropertyNotify && event.xproperty.window == m_root) {
            if (event.xproperty.atom == Atom_("_NET_WORKAREA") || event.xproperty.atom == Atom_("_NET_CURRENT_DESKTOP"))
                ReadMonitors();
            return;
        }
        // Drag-and-drop messages; others (the window manager's close box)
        // go to the window below.
        if (event.type == ClientMessage && IsXdndMessage(event.xclient.message_type)) {
            HandleXdnd(event.xclient);
            return;
        }
        HWND window = RecordOf(event.xany.window);
        if (!window)
            return;
        switch (event.type) {
        case ClientMessage:
            // The window manager's close box.
            if (event.xclient.format == 32
                && static_cast<Atom>(event.xclient.data.l[0]) == XInternAtom(m_display, "WM_DELETE_WINDOW", False))
                SendMessage(window, WM_CLOSE, 0, 0);
            break;
        case ConfigureNotify: {
            // The user or the window manager resized a framed window; the
            // record takes the size without asking the display again.
            const XConfigureEvent& e = event.xconfigure;
            auto it = m_windows.find(e.window);
            if (!it->second.framed || (e.width == window->rect.Width() && e.height == window->rect.Height()))
                break;
            m_resizing = e.window;
            SetWindowPos(window, nullptr, 0, 0, e.width, e.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            m_resizing = 0;
            break;
        }
        case UnmapNotify:
            // Unmapped by another client (a window manager's minimize): shown
            // again, it waits for its exposure.
            if (auto it = m_windows.find(event.xunmap.window); it != m_windows.end()) {
                it->second.mapped = false;
                Unexpose(it->second.window);
            }
            break;
        case Expose: {
            const XExposeEvent& e = event.xexpose;
            Present(window, CRect(e.x, e.y, e.x + e.width, e.y + e.height));
            // The last of the exposure's rectangles: the display holds the picture.
            if (e.count == 0)
                if (auto it = m_windows.find(e.window); it != m_windows.end())
                    it->second.exposed = true;
            break;
        }
        case MotionNotify:
            NoteModifiers(event.xmotion.state);
            qm::DeliverMouseMove(window, POINT{event.xmotion.x, event.xmotion.y});
            break;
        case ButtonPress:
        case ButtonRelease: {
            const XButtonEvent& e = event.xbutton;
            NoteModifiers(e.state);
            const POINT point{e.x, e.y};
            const bool down = event.type == ButtonPress;
            switch (e.button) {
            case Button1: qm::DeliverMouseButton(window, point, MouseButton::Left, down, e.time); break;
            case Button2: qm::DeliverMouseButton(window, point, MouseButton::Middle, down, e.time); break;
            case Button3: qm::DeliverMouseButton(window, point, MouseButton::Right, down, e.time); break;
            case Button4:
                if (down)
                    qm::DeliverMouseWheel(window, point, WHEEL_DELTA);
                break;
            case Button5:
                if (down)
                    qm::DeliverMouseWheel(window, point, -WHEEL_DELTA);
                break;
            default: break;
            }
            break;
        }
        case LeaveNotify:
            if (event.xcrossing.mode == NotifyNormal && event.xcrossing.detail != NotifyInferior)
                qm::DeliverPointerLeft(window);
            break;
        case KeyPress:
        case KeyRelease: {
            NoteModifiers(event.xkey.state);
            char text[8] = {};
            KeySym keysym = NoSymbol;
            const int length = XLookupString(&event.xkey, text, sizeof text, &keysym, nullptr);
            int key = VirtualKeyOfKeysym(keysym);
            // A punctuation key types its character with the key that types
            // it on the US layout.
            if (!key && length == 1 && static_cast<unsigned char>(text[0]) >= 0x20 && VkKeyScanA(text[0]) >= 0)
                key = VkKeyScanA(text[0]) & 0xFF;
            if (key)
                qm::DeliverKey(key, event.type == KeyPress, length == 1 ? text[0] : 0);
            break;
        }
        case FocusOut:
            // Taking the focus while it follows the pointer (no window
            // manager) tells the window under the pointer that the pointer's
            // focus went (NotifyPointer): that window did not lose the focus.
            if (event.xfocus.mode == NotifyNormal && event.xfocus.detail != NotifyInferior
                && event.xfocus.detail != NotifyPointer && GetFocus() == window)
                qm::DeliverFocusLost();
            break;
        default: break;
        }
    }

    Atom Atom_(const char* name) { return XInternAtom(m_display, name, False); }

    // ---- Monitors ---------------------------------------------------------------------
    // The published layout of libXrandr's monitor record.
    struct RandrMonitor {
        Atom name;
        Bool primary;
        Bool automatic;
        int outputCount;
        int x, y, width, height;
        int widthMm, heightMm;
        unsigned long* outputs;
    };

    void ReadMonitors()
    {
        std::vector<qm::MonitorArea> monitors;
        using GetMonitors = RandrMonitor* (*)(Display*, Window, Bool, int*);
        using FreeMonitors = void (*)(RandrMonitor*);
        static HMODULE randr = LoadLibraryA("libXrandr.so.2");
        GetMonitors getMonitors = nullptr;
        FreeMonitors freeMonitors = nullptr;
        if (randr && ResolveProc(randr, "XRRGetMonitors", getMonitors)
            && ResolveProc(randr, "XRRFreeMonitors", freeMonitors)) {
            int count = 0;
            if (RandrMonitor* list = getMonitors(m_display, m_root, True, &count)) {
                for (int i = 0; i < count; ++i) {
                    const CRect area(list[i].x, list[i].y, list[i].x + list[i].width, list[i].y + list[i].height);
                    // The primary monitor comes first.
                    auto at = list[i].primary ? monitors.begin() : monitors.end();
                    monitors.insert(at, qm::MonitorArea{area, area});
                }
                freeMonitors(list);
            }
        }
        if (monitors.empty()) {
            const int screen = DefaultScreen(m_display);
            const CRect area(0, 0, DisplayWidth(m_display, screen), DisplayHeight(m_display, screen));
            monitors.push_back(qm::MonitorArea{area, area});
        }
        CRect work;
        if (ReadWorkArea(work))
            for (qm::MonitorArea& monitor : monitors) {
                CRect common;
                if (common.IntersectRect(monitor.area, work))
                    monitor.work = common;
            }
        qm::SetMonitors(std::move(monitors));
    }

    // The work area of the current desktop as the window manager sets it.
    bool ReadWorkArea(CRect& work)
    {
        long desktop = 0;
        std::vector<long> current = ReadCardinals(Atom_("_NET_CURRENT_DESKTOP"));
        if (!current.empty())
            desktop = current[0];
        const std::vector<long> areas = ReadCardinals(Atom_("_NET_WORKAREA"));
        if (desktop < 0 || areas.size() < static_cast<std::size_t>(desktop + 1) * 4)
            desktop = 0;
        if (areas.size() < 4)
            return false;
        const long* a = &areas[static_cast<std::size_t>(desktop) * 4];
        work = CRect(static_cast<int>(a[0]), static_cast<int>(a[1]), static_cast<int>(a[0] + a[2]),
                     static_cast<int>(a[1] + a[3]));
        return !work.IsRectEmpty();
    }

    std::vector<long> ReadCardinals(Atom property)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<long> values;
        if (XGetWindowProperty(m_display, m_root, property, 0, 1024, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data)
                == Success
            && data) {
            if (format == 32)
                values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
            XFree(data);
        }
        return values;
    }

    // ---- XDND target ------------------------------------------------------------------
    static constexpr long kXdndVersion = 5;

    struct Drag {
        Window source = 0;
        Window target = 0;       // our window the source talks to
        std::vector<Atom> types; // what the source offers
        bool fetched = false;
        std::vector<CString> files;
        bool accepted = false;
        POINT root{0, 0};        // the last position, screen coordinates
        Time time = CurrentTime; // of the last position or the drop
        // For a window with a drop target: what is dragged, and whether the
        // target heard the enter.
        std::unique_ptr<COleDataObject> data;
        bool entered = false;
    };

    bool IsXdndMessage(Atom type)
    {
        for (const char* name : {"XdndEnter", "XdndPosition", "XdndLeave", "XdndDrop"})
            if (type == Atom_(name))
                return true;
        return false;
    }

    bool Offers(const char* type) { return std::ranges::find(m_drag.types, Atom_(type)) != m_drag.types.end(); }

    // The first of the types that the source offers; None for none.
    Atom FirstOffered(std::initializer_list<const char*> types)
    {
        for (const char* type : types)
            if (Offers(type))
                return Atom_(type);
        return None;
    }

    // The drop target of the window the drag is over, if it has one.
    COleDropTarget* DragTarget(HWND window) { return window ? qm::FindDropTarget(window) : nullptr; }

    // The buttons and modifiers held, as MK_ bits.
    DWORD KeyState()
    {
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;
        XQueryPointer(m_display, m_root, &root, &child, &rootX, &rootY, &x, &y, &mask);
        DWORD state = 0;
        if (mask & Button1Mask)
            state |= MK_LBUTTON;
        if (mask & Button3Mask)
            state |= 0x0002; // MK_RBUTTON
        if (mask & ShiftMask)
            state |= MK_SHIFT;
        if (mask & ControlMask)
            state |= MK_CONTROL;
        if (mask & Button2Mask)
            state |= 0x0010; // MK_MBUTTON
        return state;
    }

    // What the drag offers, for a drop target: the files at once, the text
    // and the picture fetched when the target asks for them.
    std::unique_ptr<COleDataObject> MakeDragData()
    {
        auto data = std::make_unique<COleDataObject>();
        if (Offers("text/uri-list"))
            data->SetFiles(m_drag.files);
        const Atom text = FirstOffered({"text/plain;charset=utf-8", "UTF8_STRING", "text/plain", "STRING", "TEXT"});
        if (text != None)
            data->SetTextSource([this, text]() -> std::optional<std::string> {
                std::string bytes;
                Atom type = None;
                if (!FetchSelection(Atom_("XdndSelection"), text, m_drag.time, bytes, &type))
                    return std::nullopt;
                // Latin-1 is CP1252 but for a few rarely used characters.
                return type == XA_STRING ? bytes : std::string(Utf8ToCp1252(bytes).GetString());
            });
        if (Offers("image/png"))
            data->SetPictureSource([this]() -> std::optional<std::string> {
                std::string bytes;
                if (!FetchSelection(Atom_("XdndSelection"), Atom_("image/png"), m_drag.time, bytes, nullptr))
                    return std::nullopt;
                return bytes;
            });
        return data;
    }

    void HandleXdnd(const XClientMessageEvent& message)
    {
        const Atom type = message.message_type;
        if (type == Atom_("XdndEnter")) {
            if (m_drag.entered)
                LeaveDrag(); // a source that never said the last drag left
            m_drag = Drag{};
            m_drag.source = static_cast<Window>(message.data.l[0]);
            m_drag.target = message.window;
            m_drag.types = OfferedTypes(message);
        } else if (type == Atom_("XdndPosition")) {
            if (static_cast<Window>(message.data.l[0]) != m_drag.source)
                return;
            const int rootX = static_cast<int>((message.data.l[2] >> 16) & 0xFFFF);
            const int rootY = static_cast<int>(message.data.l[2] & 0xFFFF);
            m_drag.time = static_cast<Time>(message.data.l[3]);
            m_drag.root = POINT{rootX, rootY};
            if (Offers("text/uri-list") && !m_drag.fetched) {
                m_drag.fetched = true;
                m_drag.files = FetchDraggedFiles(m_drag.time);
            }
            const POINT client = ClientPoint(message.window, rootX, rootY);
            HWND window = RecordOf(message.window);
            if (COleDropTarget* target = DragTarget(window)) {
                if (!m_drag.data)
                    m_drag.data = MakeDragData();
                const DROPEFFECT effect =
                    m_drag.entered ? target->OnDragOver(window, m_drag.data.get(), KeyState(), CPoint(client))
                                   : target->OnDragEnter(window, m_drag.data.get(), KeyState(), CPoint(client));
                m_drag.entered = true;
                m_drag.accepted = effect != DROPEFFECT_NONE;
            } else {
                CFileDragRecord record{client, m_drag.files};
                m_drag.accepted =
                    window && !record.files.empty() && qm::DeliverFileDrag(window, FileDragStep::Over, record);
            }
            SendXdnd(m_drag.source, "XdndStatus",
                     {static_cast<long>(message.window), m_drag.accepted ? 3L : 2L, 0, 0,
                      m_drag.accepted ? static_cast<long>(Atom_("XdndActionCopy")) : 0});
        } else if (type == Atom_("XdndLeave")) {
            LeaveDrag();
            m_drag = Drag{};
        } else if (type == Atom_("XdndDrop")) {
            if (static_cast<Window>(message.data.l[0]) != m_drag.source)
                return;
            m_drag.time = static_cast<Time>(message.data.l[2]);
            HWND window = RecordOf(message.window);
            const POINT client = ClientPoint(message.window, m_drag.root.x, m_drag.root.y);
            bool taken = false;
            COleDropTarget* target = DragTarget(window);
            if (target && m_drag.entered && m_drag.accepted) {
                m_drag.entered = false;
                taken = target->OnDrop(window, m_drag.data.get(), DROPEFFECT_COPY, CPoint(client));
            } else if (target) {
                LeaveDrag();
            } else if (window && m_drag.accepted) {
                CFileDragRecord record{client, m_drag.files};
                taken = qm::DeliverFileDrag(window, FileDragStep::Dropped, record);
            } else if (window) {
                qm::DeliverFileDrag(window, FileDragStep::Left, CFileDragRecord{});
            }
            SendXdnd(m_drag.source, "XdndFinished",
                     {static_cast<long>(message.window), taken ? 1L : 0L,
                      taken ? static_cast<long>(Atom_("XdndActionCopy")) : 0, 0, 0});
            m_drag = Drag{};
        }
    }

    // The drag left our window (or ended there untaken).
    void LeaveDrag()
    {
        HWND window = RecordOf(m_drag.target);
        if (COleDropTarget* target = DragTarget(window)) {
            if (m_drag.entered)
                target->OnDragLeave(window);
        } else if (window) {
            qm::DeliverFileDrag(window, FileDragStep::Left, CFileDragRecord{});
        }
        m_drag.entered = false;
    }

    std::vector<Atom> OfferedTypes(const XClientMessageEvent& enter)
    {
        std::vector<Atom> offered;
        if (!(enter.data.l[1] & 1)) {
            for (int i = 2; i < 5; ++i)
                if (enter.data.l[i])
                    offered.push_back(static_cast<Atom>(enter.data.l[i]));
            return offered;
        }
        // More than three types: the source lists them in a property.
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, static_cast<Window>(enter.data.l[0]), Atom_("XdndTypeList"), 0, 1024, False,
                               XA_ATOM, &type, &format, &count, &after, &data)
                == Success
            && data) {
            if (format == 32) {
                // Xlib hands 32-bit items as longs.
                const auto* types = reinterpret_cast<const unsigned long*>(data);
                offered.assign(types, types + count);
            }
            XFree(data);
        }
        return offered;
    }

    std::vector<CString> FetchDraggedFiles(Time time)
    {
        std::string list;
        if (!FetchSelection(Atom_("XdndSelection"), Atom_("text/uri-list"), time, list, nullptr))
            return {};
        return qm::FilePathsOfUriList(list);
    }

    POINT ClientPoint(Window window, int rootX, int rootY)
    {
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(m_display, m_root, window, rootX, rootY, &x, &y, &child);
        return POINT{x, y};
    }

    void SendXdnd(Window to, const char* type, std::initializer_list<long> data)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.display = m_display;
        event.xclient.window = to;
        event.xclient.message_type = Atom_(type);
        event.xclient.format = 32;
        int i = 0;
        for (long value : data)
            event.xclient.data.l[i++] = value;
        XSendEvent(m_display, to, False, NoEventMask, &event);
        XFlush(m_display);
    }

    Atom SelectionAtom(bool primary) { return primary ? XA_PRIMARY : XInternAtom(m_display, "CLIPBOARD", False); }
    Atom Utf8Atom() { return XInternAtom(m_display, "UTF8_STRING", False); }
    Atom IncrementalAtom() { return XInternAtom(m_display, "INCR", False); }

    // The chunks of an incremental answer, each a new value of the property
    // that we delete as we read it, until an empty one; type becomes the
    // chunks' type.
    bool ReadIncrementally(Window window, Atom property, Atom& type, std::string& text)
    {
        text.clear();
        for (;;) {
            XEvent event;
            do {
                if (!WaitForEvent(window, PropertyNotify, event))
                    return false;
            } while (event.xproperty.atom != property || event.xproperty.state != PropertyNewValue);
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(m_display, window, property, 0, 0x7FFFFFFF / 4, True, AnyPropertyType, &type,
                                   &format, &count, &after, &data)
                != Success)
                return false;
            const bool chunk = data && format == 8;
            if (chunk)
                text.append(reinterpret_cast<const char*>(data), count);
            if (data)
                XFree(data);
            if (!chunk || count == 0)
                return chunk;
        }
    }

    // An incremental answer on its way to a requestor.
    struct Transfer {
        Window requestor;
        Atom property;
        Atom type;
        std::string data;
        std::size_t sent = 0;
        bool finished = false; // the empty chunk went
    };

    // Puts the text into the requestor's property, or starts an incremental
    // answer when it is large.
    void Answer(const XSelectionRequestEvent& request, Atom property, Atom type, std::string data)
    {
        if (data.size() <= kIncrementalChunk) {
            XChangeProperty(m_display, request.requestor, property, type, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
            return;
        }
        // The requestor's deletions of the property ask for the chunks; its
        // end drops the transfer.
        XSelectInput(m_display, request.requestor, PropertyChangeMask | StructureNotifyMask);
        const long size = static_cast<long>(data.size());
        XChangeProperty(m_display, request.requestor, property, IncrementalAtom(), 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&size), 1);
        m_transfers.push_back(Transfer{request.requestor, property, type, std::move(data)});
    }

    // A property of a requestor was deleted: the next chunk of its transfer.
    void SendNextChunk(const XPropertyEvent& event)
    {
        const auto it = std::find_if(m_transfers.begin(), m_transfers.end(), [&](const Transfer& t) {
            return t.requestor == event.window && t.property == event.atom;
        });
        if (it == m_transfers.end())
            return;
        if (it->finished) {
            DropTransfer(it);
            return;
        }
        const std::size_t count = std::min(kIncrementalChunk, it->data.size() - it->sent);
        XChangeProperty(m_display, it->requestor, it->property, it->type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(it->data.data() + it->sent), static_cast<int>(count));
        it->sent += count;
        it->finished = count == 0;
        XFlush(m_display);
    }

    void DropTransfer(std::vector<Transfer>::iterator it)
    {
        const Window requestor = it->requestor;
        m_transfers.erase(it);
        if (std::none_of(m_transfers.begin(), m_transfers.end(),
                         [&](const Transfer& t) { return t.requestor == requestor; }))
            XSelectInput(m_display, requestor, NoEventMask);
        XFlush(m_display);
    }

    Window SelectionWindow()
    {
        if (!m_selectionWindow) {
            XSetWindowAttributes attributes{};
            // Property changes tell it the chunks of incremental answers.
            attributes.event_mask = PropertyChangeMask;
            m_selectionWindow = XCreateWindow(m_display, m_root, -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent,
                                              CWEventMask, &attributes);
        }
        return m_selectionWindow;
    }

    static std::string LatinToUtf8(const std::string& latin)
    {
        std::string utf8;
        for (unsigned char c : latin) {
            if (c < 0x80) {
                utf8.push_back(static_cast<char>(c));
            } else {
                utf8.push_back(static_cast<char>(0xC0 | c >> 6));
                utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
            }
        }
        return utf8;
    }

    // Latin-1 for the STRING target: code points above 0xFF become '?'.
    static std::string Utf8ToLatin(const std::string& utf8)
    {
        std::string latin;
        for (std::size_t i = 0; i < utf8.size();) {
            const auto c = static_cast<unsigned char>(utf8[i]);
            const std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            if (length == 2 && i + 1 < utf8.size())
                latin.push_back(static_cast<char>((c & 0x1F) << 6 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F)));
            else
                latin.push_back(length == 1 ? static_cast<char>(c) : '?');
            i += length;
        }
        return latin;
    }

    void AnswerSelectionRequest(const XSelectionRequestEvent& request)
    {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = request.display;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        // Clients from before the property was required name none.
        reply.property = request.property != None ? request.property : request.target;
        auto owned = m_owned.find(request.selection);
        const Atom targets = XInternAtom(m_display, "TARGETS", False);
        const Atom text = XInternAtom(m_display, "TEXT", False);
        const Atom png = XInternAtom(m_display, "image/png", False);
        const bool picture = m_clipboardPng && request.selection == SelectionAtom(false);
        if (request.owner != m_selectionWindow || (!picture && owned == m_owned.end())) {
            reply.property = None;
        } else if (picture) {
            if (request.target == targets) {
                const Atom offered[] = {targets, png};
                XChangeProperty(m_display, request.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(offered), 2);
            } else if (request.target == png) {
                Answer(request, reply.property, png, *m_clipboardPng);
            } else {
                reply.property = None;
            }
        } else if (request.target == targets) {
            const Atom offered[] = {targets, Utf8Atom(), XA_STRING, text};
            XChangeProperty(m_display, request.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), 4);
        } else if (request.target == Utf8Atom() || request.target == text) {
            Answer(request, reply.property, Utf8Atom(), owned->second);
        } else if (request.target == XA_STRING) {
            Answer(request, reply.property, XA_STRING, Utf8ToLatin(owned->second));
        } else {
            reply.property = None;
        }
        XSendEvent(m_display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(m_display);
    }

    // Takes the first event of that type for the window from the queue,
    // reading from the connection for a second at most; requests for our
    // own selections that arrive meanwhile are answered.
    bool WaitForEvent(Window window, int type, XEvent& event)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        for (;;) {
            if (XCheckTypedWindowEvent(m_display, window, type, &event))
                return true;
            XEvent request;
            while (XCheckTypedEvent(m_display, SelectionRequest, &request))
                AnswerSelectionRequest(request.xselectionrequest);
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
            if (left <= 0)
                return false;
            pollfd connection{ConnectionNumber(m_display), POLLIN, 0};
            poll(&connection, 1, static_cast<int>(std::min<long long>(left, 50)));
            XEventsQueued(m_display, QueuedAfterReading);
        }
    }

    Cursor FontCursor(int cursorId)
    {
        auto& cursor = m_cursors[cursorId];
        if (!cursor) {
            unsigned int shape = XC_left_ptr;
            for (const CursorRow& row : kCursorTable)
                if (row.id == cursorId)
                    shape = row.shape;
            cursor = XCreateFontCursor(m_display, shape);
        }
        return cursor;
    }

    Cursor BlankCursor()
    {
        if (!m_blank) {
            static const char bits[1] = {0};
            Pixmap empty = XCreateBitmapFromData(m_display, m_root, bits, 1, 1);
            XColor black{};
            m_blank = XCreatePixmapCursor(m_display, empty, empty, &black, &black, 0, 0);
            XFreePixmap(m_display, empty);
        }
        return m_blank;
    }

    Display* m_display; // borrowed from g_display
    Window m_root;
    std::map<Window, Native> m_windows;
    std::map<int, Cursor> m_cursors; // made on first use, kept for the process
    Cursor m_blank = 0;
    Window m_selectionWindow = 0;        // made on the first selection
    std::map<Atom, std::string> m_owned; // the selections we own, as UTF-8
    Drag m_drag;                         // the file drag over one of our windows, if any
    std::mutex m_stateMutex;             // guards m_stateDisplay
    Display* m_stateDisplay = nullptr;   // for key states from any thread; opened on first use
    std::vector<Transfer> m_transfers;   // incremental answers under way
    Window m_resizing = 0;               // the framed window whose new size the record takes
    // The picture CLIPBOARD holds instead of a text, as a PNG file.
    std::optional<std::string> m_clipboardPng;
};

CX11Windows* g_windows = nullptr; // lives as long as the process
bool g_disabled = false;
bool g_tried = false;

} // namespace

namespace qm {

INativeWindows* GetNativeWindows()
{
    return g_windows;
}

INativeWindows* OpenNativeWindows()
{
    if (g_windows || g_disabled || g_tried)
        return g_windows;
    g_tried = true;
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return nullptr;
    g_display = XOpenDisplay(name);
    if (!g_display) {
        OutputDebugStringA("No X11 display: the editor window stays headless");
        return nullptr;
    }
    g_previousHandler = XSetErrorHandler(OnXError);
    // Windows placed on a monitor (centred dialogs, menus kept on the
    // screen) take the display's screen as the one monitor.
    const CRect screen(0, 0, DisplayWidth(g_display, DefaultScreen(g_display)),
                       DisplayHeight(g_display, DefaultScreen(g_display)));
    SetMonitors({{screen, screen}});
    g_windows = new CX11Windows(g_display);
    return g_windows;
}

void DisableNativeWindows()
{
    g_disabled = true;
}

} // namespace qm
