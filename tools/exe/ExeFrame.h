#pragma once

// CExeFrame: an exported program's window on an X11 display. Its title is
// the program's name and it shows the module's front panel at the panel
// zoom, on the background colour of the program header, which fills the
// rest of the window when it is larger than the panel (the panel is then
// centred). The header's options decide the rest:
// - full screen: the window starts covering the screen;
// - devices menu: a bar along the top with a "Devices" menu, whose
//   submenus choose the audio output and the MIDI inputs;
// - right-click menu: a right click that no panel component takes opens a
//   menu with the zoom factors, full screen and "Quit".
// Without a front panel the window is empty and hears the keys for the
// engine (the computer keyboard plays notes). Closing the window ends the
// program. The schematic's zoom and full-screen
// components reach the window as the engine's host window.
//
// CLoadingScreen: the small undecorated window that says the program is
// loading, centred on the screen for as long as it lives.
//
// Threads: the GUI thread; the display connection is one more event source
// of the window layer's loop.

#include "engine/HostWindow.h"
#include "editor/FrameHost.h"
#include "engine/Vst2Editor.h"
#include "platform/Geometry.h"
#include "platform/MessageLoop.h"

#include <memory>
#include <string>

struct _XDisplay;
union _XEvent;
class CExeProgram;
class CMenu;

class CLoadingScreen {
public:
    // Shows "Loading NAME..."; nothing without a display.
    explicit CLoadingScreen(const std::string& name);
    ~CLoadingScreen();
    CLoadingScreen(const CLoadingScreen&) = delete;
    CLoadingScreen& operator=(const CLoadingScreen&) = delete;

private:
    _XDisplay* m_display = nullptr;
    unsigned long m_window = 0;
};

class CExeFrame : private IEventSource, private IFrameHost, private IHostWindow {
public:
    static constexpr int kMenuBarHeight = 20;
    // Command ids of the menus.
    static constexpr unsigned kNoAudioCommand = 999, kFirstAudioCommand = 1000, kFirstMidiCommand = 2000,
                              kFirstZoomCommand = 3000, kFullScreenCommand = 4000, kQuitCommand = 4001;

    // Throws CToolError when no display answers or the panel's window
    // cannot be made.
    explicit CExeFrame(CExeProgram& program);
    ~CExeFrame();
    CExeFrame(const CExeFrame&) = delete;
    CExeFrame& operator=(const CExeFrame&) = delete;

    // Pumps the window layer's loop until the window closes or the program quits.
    void Run();

    // IHostWindow.
    void SetZoom(float factor) override;
    void ResizeToModuleGui() override;
    void ToggleFullScreen() override;

private:
    void OnHelpText(const CString&, const CString&) override {}
    void OnMenuCommand(UINT command) override;
    bool OpenPanelMenu(POINT screen) override;

    int GetFileDescriptor() override;
    bool HasQueuedEvents() override;
    void DispatchEvents() override;

    CSize PanelSize() const;
    int BarHeight() const;
    // Places the panel for a window of that size.
    void Layout(int width, int height);
    void PaintMenuBar();
    void OpenDevicesMenu();
    void ShowMenu(std::unique_ptr<CMenu> menu, POINT screen);
    void SetFullScreen(bool on);
    // A key on the window, which has no panel to hear it.
    void OnKey(_XEvent& event);

    CExeProgram& m_program;
    _XDisplay* m_display = nullptr;
    unsigned long m_window = 0;    // the top-level window
    unsigned long m_container = 0; // the panel's place in it
    unsigned long m_deleteAtom = 0;
    int m_width = 0, m_height = 0;
    bool m_fullScreen = false;
    RECT m_windowedPlace{}; // where the window was before it went full screen
    float m_zoomFactor = 1.0f;
    std::unique_ptr<CVstEditorBase> m_panel;
    std::shared_ptr<CMenu> m_menu; // the open menu
};
