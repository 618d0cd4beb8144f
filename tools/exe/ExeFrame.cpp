/*
 * Shows an exported program in an X11 window, with the panel in a container window inside it, and
 * turns events and menu choices into calls on the program and its engine. The frame joins the GUI
 * loop as an event source; DispatchEvents drains the connection and leads to Layout, PaintMenuBar,
 * OnKey or the devices menu. A menu's choice comes back later through OnMenuCommand. Window size,
 * panel size and m_zoomFactor meet in Layout, which places the container. The panel, the engine
 * and the loop are given the frame itself, so the destructor withdraws it from them before the
 * window and the connection go.
 */
#include "tools/exe/ExeFrame.h"

#include "components/gui/InstWindowControls.h"
#include "editor/SchematicWnd.h"
#include "engine/Synth.h"
#include "engine/SynthMidiDevices.h"
#include "model/InstCustom.h"
#include "platform/Cp1252.h"
#include "platform/KeySymbols.h"
#include "platform/Menu.h"
#include "platform/NativeWindows.h"
#include "platform/Window.h"
#include "tools/common/ToolCommandLine.h"
#include "tools/exe/ExeProgram.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// FactorOf is asked for indices 0 to 6, and the zoom command ids carry the same index.
constexpr int kZoomCount = 7;      // the zoom component's factors, 0.25 to 2
constexpr int kDefaultWidth = 320; // a window for a module without a panel
constexpr int kDefaultHeight = 240;
// Used directly as an X pixel value, without allocating a colour: a light grey where the visual
// has eight bits for each of red, green and blue.
constexpr unsigned long kBarColour = 0xE8E8E8;
constexpr const char* kDevicesTitle = "Devices";
constexpr int kDevicesTitleWidth = 70; // pixels of the bar that open the menu

// Asks the window manager, when there is one, to show the window full
// screen or not: before mapping through the state property, afterwards
// through the root window.
void RequestFullScreenState(Display* display, Window window, bool on, bool mapped)
{
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    if (!mapped) {
        if (on)
            XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&fullScreen), 1);
        else
            XDeleteProperty(display, window, state);
        return;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = state;
    event.xclient.format = 32;
    event.xclient.data.l[0] = on ? 1 : 0; // add or remove
    event.xclient.data.l[1] = static_cast<long>(fullScreen);
    event.xclient.data.l[3] = 1; // a normal application
    // The message names the frame's window but goes to the root window. A window manager listens
    // there with the substructure masks, so these masks are what bring the request to it.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

} // namespace

// ---- Loading screen -------------------------------------------------------------------------

CLoadingScreen::CLoadingScreen(const std::string& name)
{
    m_display = XOpenDisplay(nullptr);
    // Without a display m_display stays null, the destructor returns on the same test, and the
    // loading goes on without a screen.
    if (!m_display)
        return;
    const int screen = DefaultScreen(m_display);
    constexpr int kWidth = 300, kHeight = 60;
    // Centred by halving what the box leaves free: on a display 1920 wide, x is (1920 - 300) / 2 =
    // 810.
    const int x = (DisplayWidth(m_display, screen) - kWidth) / 2;
    const int y = (DisplayHeight(m_display, screen) - kHeight) / 2;
    XSetWindowAttributes attributes{};
    // Override-redirect keeps a window manager from decorating or moving the box.
    attributes.override_redirect = True;
    attributes.background_pixel = kBarColour;
    m_window = XCreateWindow(m_display, RootWindow(m_display, screen), x, y, kWidth, kHeight, 1, CopyFromParent,
                             InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XStoreName(m_display, m_window, ("Loading " + name).c_str());
    XMapRaised(m_display, m_window);
    // Drawn once it is mapped: the loading that follows handles no events.
    XSelectInput(m_display, m_window, ExposureMask);
    XEvent event;
    // Sends the requests so far and blocks until the first Expose arrives. Text drawn before the
    // window is visible would be lost.
    XWindowEvent(m_display, m_window, ExposureMask, &event);
    GC gc = XCreateGC(m_display, m_window, 0, nullptr);
    XSetForeground(m_display, gc, BlackPixel(m_display, screen));
    const std::string text = "Loading " + name + "...";
    XDrawString(m_display, m_window, gc, 16, kHeight / 2 + 5, text.c_str(), static_cast<int>(text.size()));
    XFreeGC(m_display, gc);
    // No event loop follows to push the drawing out, so without the flush the text could stay in
    // Xlib's buffer during the whole load.
    XFlush(m_display);
}

CLoadingScreen::~CLoadingScreen()
{
    if (!m_display)
        return;
    XDestroyWindow(m_display, m_window);
    XCloseDisplay(m_display);
}

// ---- The program's window -------------------------------------------------------------------

CExeFrame::CExeFrame(CExeProgram& program) : m_program(program)
{
    m_display = XOpenDisplay(nullptr);
    if (!m_display || !qm::OpenNativeWindows())
        throw CToolError("the program needs an X11 display: none answers at DISPLAY");
    // A held key repeats as presses alone, where the server can: a busy
    // program then never mistakes a repeat for a release (OnKey still
    // folds a release and press pair where it cannot).
    XkbSetDetectableAutoRepeat(m_display, True, nullptr);
    const CExeHeader& header = program.GetHeader();
    CSynth& engine = program.GetEngine();
    CInstCustom* module = program.GetModule();
    // The panel object has to exist before PanelSize, which may ask it for its size, and before
    // the choice of events below, which depends on whether there is one.
    if (module->HasFrontPanelGui())
        m_panel = std::make_unique<CVstEditorBase>(&engine, module);

    const CSize panel = PanelSize();
    m_width = panel.cx;
    m_height = panel.cy + BarHeight();
    const int screen = DefaultScreen(m_display);
    const unsigned long background = program.GetBackgroundColour();
    m_window = XCreateSimpleWindow(m_display, RootWindow(m_display, screen), 0, 0, static_cast<unsigned>(m_width),
                                   static_cast<unsigned>(m_height), 0, background, background);
    // By announcing this protocol the window gets a message when the user closes it, which
    // DispatchEvents turns into a quit. Otherwise a window manager may simply cut the connection.
    m_deleteAtom = XInternAtom(m_display, "WM_DELETE_WINDOW", False);
    Atom protocols[] = {m_deleteAtom};
    XSetWMProtocols(m_display, m_window, protocols, 1);
    // Without a panel the window itself hears the keys for the engine.
    XSelectInput(m_display, m_window,
                 StructureNotifyMask | ExposureMask | ButtonPressMask
                     | (m_panel ? NoEventMask : KeyPressMask | KeyReleaseMask));
    m_container = XCreateSimpleWindow(m_display, m_window, 0, BarHeight(), static_cast<unsigned>(panel.cx),
                                      static_cast<unsigned>(panel.cy), 0, background, background);
    XMapWindow(m_display, m_container);
    // Done before the window is mapped, so SetFullScreen takes the property path and the window
    // manager finds the state when the window first appears.
    if (header.Has(kExeFullScreen))
        SetFullScreen(true);
    XMapWindow(m_display, m_window);
    // Waits until the server has handled the requests so far, so m_container exists for whoever
    // uses its id next, even over another connection.
    XSync(m_display, False);

    if (m_panel) {
        if (!m_panel->Create(qm::WrapNativeWindow(m_container)))
            throw CToolError("the panel's window could not be made");
        if (auto* window = dynamic_cast<CSchematicWnd*>(m_panel->GetWindow()))
            window->SetFrameHost(this);
    }
    engine.SetHostWindow(this);
    // In full screen this still uses the windowed size. The real one arrives as a ConfigureNotify,
    // and DispatchEvents then lays out again.
    Layout(m_width, m_height);
    // Named last: whoever looks for the window by its title finds it ready.
    XStoreName(m_display, m_window, Cp1252ToUtf8(header.exeName).c_str());
    XFlush(m_display);
    if (m_panel)
        m_panel->GetWindow()->TakeFocus();
    // Joins the loop at the very end, so no event reaches a half-built frame.
    GetGuiLoop().AddEventSource(this);
}

CExeFrame::~CExeFrame()
{
    GetGuiLoop().RemoveEventSource(this);
    // The callback of an open menu holds a pointer to this frame, so the menu is ended while the
    // frame is still whole.
    qm::EndMenu();
    m_program.GetEngine().SetHostWindow(nullptr);
    if (m_panel) {
        if (auto* window = dynamic_cast<CSchematicWnd*>(m_panel->GetWindow()))
            window->SetFrameHost(nullptr);
        m_panel->GetWindow()->StopRenderTimer();
    }
    // The panel lives inside m_container, which the server destroys together with m_window, so the
    // panel has to go first.
    m_panel.reset();
    XDestroyWindow(m_display, m_window);
    XCloseDisplay(m_display);
}

void CExeFrame::Run()
{
    GetGuiLoop().Run();
}

CSize CExeFrame::PanelSize() const
{
    const CExeHeader& header = m_program.GetHeader();
    // The header's size times the zoom factor, cut to whole pixels: 400 x 300 at 1.5 gives 600 x
    // 450. If either side is not positive the panel's own size is used, and if that does not help
    // either, the default size.
    CSize size(static_cast<LONG>(header.windowWidth * m_zoomFactor),
               static_cast<LONG>(header.windowHeight * m_zoomFactor));
    if ((size.cx <= 0 || size.cy <= 0) && m_panel)
        size = m_panel->GetSize();
    if (size.cx <= 0 || size.cy <= 0)
        size = CSize(kDefaultWidth, kDefaultHeight);
    return size;
}

int CExeFrame::BarHeight() const
{
    return m_program.GetHeader().Has(kExeDevicesMenu) ? kMenuBarHeight : 0;
}

void CExeFrame::Layout(int width, int height)
{
    m_width = width;
    m_height = height;
    const CSize panel = PanelSize();
    const int bar = BarHeight();
    // A window of 1000 x 620 with a 20 pixel bar and a panel of 600 x 400 gives x = 200 and y = 20
    // + 100 = 120. When the window is smaller than the panel, max keeps the panel's top left
    // corner in view and the rest is cut off at the right and bottom.
    const int x = std::max(0, (width - static_cast<int>(panel.cx)) / 2);
    const int y = bar + std::max(0, (height - bar - static_cast<int>(panel.cy)) / 2);
    XMoveResizeWindow(m_display, m_container, x, y, static_cast<unsigned>(panel.cx), static_cast<unsigned>(panel.cy));
    if (m_panel) {
        ISchematicView* view = m_panel->GetWindow();
        view->Resize(panel.cx, panel.cy);
        m_panel->ShowPanelAtOrigin();
        view->SetRebuildOnPaint();
        view->RedrawSchematic();
    }
    // The bar spans the whole width, so it is painted again for the new m_width.
    PaintMenuBar();
    XFlush(m_display);
}

void CExeFrame::PaintMenuBar()
{
    if (BarHeight() == 0)
        return;
    const int screen = DefaultScreen(m_display);
    GC gc = XCreateGC(m_display, m_window, 0, nullptr);
    XSetForeground(m_display, gc, kBarColour);
    XFillRectangle(m_display, m_window, gc, 0, 0, static_cast<unsigned>(m_width), kMenuBarHeight);
    XSetForeground(m_display, gc, BlackPixel(m_display, screen));
    XDrawString(m_display, m_window, gc, 8, kMenuBarHeight - 6, kDevicesTitle,
                static_cast<int>(std::strlen(kDevicesTitle)));
    XFreeGC(m_display, gc);
}

void CExeFrame::ShowMenu(std::unique_ptr<CMenu> menu, POINT screen)
{
    m_menu = std::move(menu);
    // The callback keeps its own share of the menu, so the menu lives until the choice is
    // delivered even if another one has replaced it in m_menu.
    std::shared_ptr<CMenu> shown = m_menu;
    HWND owner = m_panel ? m_panel->GetWindow()->GetSafeHwnd() : nullptr;
    qm::TrackPopupMenuAsync(*shown, screen, owner, [this, shown](UINT command) {
        // Only the menu that is still current clears m_menu; a late callback of an older menu must
        // not drop the newer one.
        if (m_menu == shown)
            m_menu.reset();
        if (command != 0)
            OnMenuCommand(command);
    });
}

void CExeFrame::OpenDevicesMenu()
{
    auto menu = std::make_unique<CMenu>();
    CMenu* audio = menu->AppendPopup(MF_STRING, "Audio Output");
    const std::vector<std::string> devices = m_program.GetAudioDevices();
    // The command id carries the index in the list: the third device, i = 2, gets 1002, and
    // OnMenuCommand subtracts the base again.
    for (std::size_t i = 0; i < devices.size(); ++i)
        audio->AppendMenu(devices[i] == m_program.GetAudioDevice() ? MF_CHECKED : MF_STRING,
                          kFirstAudioCommand + static_cast<unsigned>(i), devices[i].c_str());
    audio->AppendMenu(MF_SEPARATOR, 0, CString());
    // An empty device name stands for no audio output, so "None" is ticked exactly then.
    audio->AppendMenu(m_program.GetAudioDevice().empty() ? MF_CHECKED : MF_STRING, kNoAudioCommand, "None");
    const std::vector<std::string> inputs = m_program.GetMidiInputs();
    CMenu* midi = menu->AppendPopup(inputs.empty() ? MF_GRAYED : MF_STRING, "MIDI Input");
    for (std::size_t i = 0; i < inputs.size(); ++i)
        midi->AppendMenu(m_program.IsMidiInputChosen(static_cast<int>(i)) ? MF_CHECKED : MF_STRING,
                         kFirstMidiCommand + static_cast<unsigned>(i), inputs[i].c_str());
    int x = 0, y = 0;
    Window child = 0;
    // Menus are placed in screen coordinates, so the point under the bar's left end is translated
    // from the window to the root window.
    XTranslateCoordinates(m_display, m_window, DefaultRootWindow(m_display), 0, kMenuBarHeight, &x, &y, &child);
    ShowMenu(std::move(menu), POINT{x, y});
}

bool CExeFrame::OpenPanelMenu(POINT screen)
{
    // False tells the caller that no menu was opened.
    if (!m_program.GetHeader().Has(kExeRightClickMenu))
        return false;
    auto menu = std::make_unique<CMenu>();
    CMenu* zoom = menu->AppendPopup(MF_STRING, "Zoom");
    for (int i = 0; i < kZoomCount; ++i) {
        const float factor = CInstExeZoom::FactorOf(i);
        const CString text = std::to_string(std::lround(factor * 100)).c_str() + CString("%");
        // An exact comparison works here because a choice from this menu stores the very value
        // FactorOf returned. If SetZoom was given some other factor, no entry is ticked.
        zoom->AppendMenu(factor == m_zoomFactor ? MF_CHECKED : MF_STRING, kFirstZoomCommand + static_cast<unsigned>(i),
                         text);
    }
    menu->AppendMenu(m_fullScreen ? MF_CHECKED : MF_STRING, kFullScreenCommand, "Full Screen");
    menu->AppendMenu(MF_SEPARATOR, 0, CString());
    menu->AppendMenu(MF_STRING, kQuitCommand, "Quit");
    ShowMenu(std::move(menu), screen);
    return true;
}

void CExeFrame::OnMenuCommand(UINT command)
{
    // The ids are split into ranges by their bases, and what is left after subtracting the base is
    // the index: 2001 toggles MIDI input 1, and 3002 sets the zoom factor with index 2. An audio
    // id is accepted only while the device list is long enough for it.
    const std::vector<std::string> devices = m_program.GetAudioDevices();
    if (command == kNoAudioCommand) {
        m_program.ChooseAudioDevice(std::string());
    } else if (command >= kFirstAudioCommand && command < kFirstAudioCommand + devices.size()) {
        m_program.ChooseAudioDevice(devices[command - kFirstAudioCommand]);
    } else if (command >= kFirstMidiCommand && command < kFirstZoomCommand) {
        m_program.ToggleMidiInput(static_cast<int>(command - kFirstMidiCommand));
    } else if (command >= kFirstZoomCommand && command < kFirstZoomCommand + kZoomCount) {
        SetZoom(CInstExeZoom::FactorOf(static_cast<int>(command - kFirstZoomCommand)));
    } else if (command == kFullScreenCommand) {
        ToggleFullScreen();
    } else if (command == kQuitCommand) {
        // Only asks the loop to end; Run then returns to its caller.
        GetGuiLoop().PostQuitMessage();
    }
}

void CExeFrame::SetZoom(float factor)
{
    if (factor <= 0.0f)
        return;
    m_zoomFactor = factor;
    // The module is drawn at the header's zoom times the factor, 1.5 and 2 giving 3, while
    // PanelSize multiplies the header's window size by the factor alone.
    m_program.GetEngine().GetRootModule()->SetZoom(m_program.GetHeader().panelZoom * factor);
    // In full screen the window keeps its size and only the panel inside it is resized and centred
    // again.
    if (m_fullScreen)
        Layout(m_width, m_height);
    else
        ResizeToModuleGui();
}

void CExeFrame::ResizeToModuleGui()
{
    const CSize panel = PanelSize();
    XResizeWindow(m_display, m_window, static_cast<unsigned>(panel.cx), static_cast<unsigned>(panel.cy + BarHeight()));
    // Layout runs at once and stores the new size, so a ConfigureNotify that later reports the
    // same size causes no second layout.
    Layout(panel.cx, panel.cy + BarHeight());
}

void CExeFrame::ToggleFullScreen()
{
    SetFullScreen(!m_fullScreen);
}

void CExeFrame::SetFullScreen(bool on)
{
    XWindowAttributes attributes{};
    XGetWindowAttributes(m_display, m_window, &attributes);
    // Decides how RequestFullScreenState asks: an unmapped window gets the property, a mapped one
    // sends the message.
    const bool mapped = attributes.map_state != IsUnmapped;
    RequestFullScreenState(m_display, m_window, on, mapped);
    // Without a window manager nobody else moves the window: it covers the
    // screen, or goes back, by itself.
    if (on && !m_fullScreen) {
        // The place is saved only on the change from windowed to full screen. Without the
        // m_fullScreen test a second call with true would save the full-screen rectangle and lose
        // the way back.
        m_windowedPlace =
            RECT{attributes.x, attributes.y, attributes.x + attributes.width, attributes.y + attributes.height};
        const int screen = DefaultScreen(m_display);
        XMoveResizeWindow(m_display, m_window, 0, 0, static_cast<unsigned>(DisplayWidth(m_display, screen)),
                          static_cast<unsigned>(DisplayHeight(m_display, screen)));
    } else if (!on && m_fullScreen) {
        XMoveResizeWindow(m_display, m_window, m_windowedPlace.left, m_windowedPlace.top,
                          static_cast<unsigned>(m_windowedPlace.right - m_windowedPlace.left),
                          static_cast<unsigned>(m_windowedPlace.bottom - m_windowedPlace.top));
    }
    m_fullScreen = on;
    XFlush(m_display);
}

void CExeFrame::OnKey(XEvent& event)
{
    // Index 0 is the keysym without modifiers, so Shift does not turn a key into another one. Keys
    // without a virtual key code are ignored.
    const int key = VirtualKeyOfKeysym(XLookupKeysym(&event.xkey, 0));
    if (key == 0)
        return;
    CSynthMidiDevices& keyboard = m_program.GetEngine().GetMidiDevices();
    if (event.type == KeyPress) {
        keyboard.PcKeyDown(static_cast<UINT>(key), 1, 0);
        return;
    }
    // A held key repeats as a release and a press at the same moment: the
    // key stays down.
    if (XEventsQueued(m_display, QueuedAfterReading) > 0) {
        XEvent next;
        // XPeekEvent would block on an empty queue, so the count is tested first;
        // QueuedAfterReading also fetches what has already arrived, without waiting.
        XPeekEvent(m_display, &next);
        if (next.type == KeyPress && next.xkey.keycode == event.xkey.keycode && next.xkey.time == event.xkey.time) {
            // Takes the matching press off the queue as well; left there, it would reach the
            // engine as a second key down.
            XNextEvent(m_display, &next);
            return;
        }
    }
    keyboard.PcKeyUp(static_cast<UINT>(key), 1, 0);
}

int CExeFrame::GetFileDescriptor()
{
    return ConnectionNumber(m_display);
}

bool CExeFrame::HasQueuedEvents()
{
    // Events that Xlib has already read no longer make the descriptor readable, so a loop that
    // only waited on it would leave them lying. QueuedAlready counts just those and reads nothing.
    return XEventsQueued(m_display, QueuedAlready) > 0;
}

void CExeFrame::DispatchEvents()
{
    // XPending also flushes the requests still waiting and reads new events, so the loop ends only
    // when nothing more has arrived.
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == ClientMessage && static_cast<unsigned long>(event.xclient.data.l[0]) == m_deleteAtom) {
            GetGuiLoop().PostQuitMessage();
        } else if (event.type == ConfigureNotify && event.xconfigure.window == m_window) {
            const int width = std::max(event.xconfigure.width, 1), height = std::max(event.xconfigure.height, 1);
            // ConfigureNotify comes for moves too; only a change of size needs a new layout.
            if (width != m_width || height != m_height)
                Layout(width, height);
        } else if (event.type == Expose && event.xexpose.window == m_window && event.xexpose.count == 0) {
            PaintMenuBar();
        } else if ((event.type == KeyPress || event.type == KeyRelease) && event.xkey.window == m_window) {
            OnKey(event);
        } else if (event.type == ButtonPress && event.xbutton.window == m_window && event.xbutton.button == Button1
                   && event.xbutton.y < BarHeight() && event.xbutton.x < kDevicesTitleWidth) {
            OpenDevicesMenu();
        }
    }
}
