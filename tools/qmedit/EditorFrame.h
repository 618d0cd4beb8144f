#pragma once

// CEditorFrame: the editor's top-level window on an X11 display. It holds
// the schematic window, with editing and navigation on, and to its right
// the toolbox (kToolboxWidth pixels wide) listing every component type and
// the modules of the user's module folder. Under the schematic the module
// history panel (kHistoryHeight pixels high) shows the modules the user went
// through, a click on one showing it again; under the toolbox the navigator
// shows the zoom. Both follow the schematic's editing model. The frame
// keeps the schematic the size of the frame less the toolbox, the history
// and a status line at the bottom (the frame is that much wider and taller
// than the size asked for), and ends the loop when the user closes the
// frame. Focus Mode (the command bar's button) hides the toolbox, the
// history and the navigator and gives the schematic their place; pressed
// again it brings them back. Its title ends in " *" while the
// document is modified. The status line shows the schematic window's two
// status texts (title, then hint), which the frame also keeps in its
// window's QM_STATUS_TEXT property; the commands of the context menus the
// frame owns go back to the schematic window.
// The frame is the program's main window (AfxGetMainWnd): a hidden window
// of the window layer stands for it, through which the help texts of the
// editor's windows (kHelpTextNotification, such as the connector palette's)
// reach the status line.
// Its display connection is one more event source of the
// window layer's loop, so everything runs on the thread that pumps the loop.

#include "editor/FrameHost.h"
#include "platform/MessageLoop.h"

#include <functional>
#include <memory>
#include <string>

struct _XDisplay;
class CFrameMessages;
class CModuleHistoryPanel;
class CNavigatorWnd;
class CSchematicWnd;
class CSynth;
class CToolbox;

class CEditorFrame : private IEventSource, private IFrameHost {
public:
    static constexpr int kToolboxWidth = 240;
    static constexpr int kHistoryHeight = 100;

    // The toolbox with its library filled. The editor makes it before it
    // opens the schematic: making the types' display copies must not reach
    // the schematic's components.
    static std::unique_ptr<CToolbox> MakeToolbox();
    // width and height: the schematic's; the frame is the toolbox wider.
    // Throws CToolError when no display answers.
    CEditorFrame(CSynth& engine, std::unique_ptr<CToolbox> toolbox, const std::string& title, int width, int height);
    ~CEditorFrame();
    CEditorFrame(const CEditorFrame&) = delete;
    CEditorFrame& operator=(const CEditorFrame&) = delete;

    // Pumps the window layer's loop until the frame is closed.
    void Run();
    CSchematicWnd& GetSchematic() { return *m_schematic; }
    CToolbox& GetToolbox() { return *m_toolbox; }
    CModuleHistoryPanel& GetHistoryPanel() { return *m_history; }
    CNavigatorWnd& GetNavigator() { return *m_navigator; }
    bool IsInFocusMode() const { return m_focusMode; }
    void ShowModified(bool modified);
    // The title shown from now on (" *" follows it while modified).
    void SetTitle(const std::string& title);
    // Asked when the user closes the frame: false keeps it open. None: it
    // closes at once.
    void SetCloseQuestion(std::function<bool()> mayClose) { m_mayClose = std::move(mayClose); }
    static constexpr int kStatusHeight = 20;

private:
    friend class CFrameMessages;
    void OnHelpText(const CString& hint, const CString& title) override;
    void OnMenuCommand(UINT command) override;
    void PaintStatus();
    // Places the schematic and its companions in the frame's client size.
    void Layout();

    int GetFileDescriptor() override;
    bool HasQueuedEvents() override;
    void DispatchEvents() override;

    _XDisplay* m_display = nullptr;
    unsigned long m_window = 0;
    unsigned long m_deleteAtom = 0;
    unsigned long m_statusAtom = 0;
    std::string m_status; // the status line's text, UTF-8
    std::string m_title;
    bool m_modified = false;
    std::function<bool()> m_mayClose;
    bool m_asking = false; // the close question is open
    int m_width;  // the frame's client width
    int m_height; // the frame's client height
    bool m_focusMode = false;
    std::unique_ptr<CFrameMessages> m_messages;
    std::unique_ptr<CSchematicWnd> m_schematic;
    std::unique_ptr<CToolbox> m_toolbox;
    std::unique_ptr<CModuleHistoryPanel> m_history;
    std::unique_ptr<CNavigatorWnd> m_navigator;
};
