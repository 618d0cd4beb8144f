/*
 * Builds the editor's top-level X11 window with its child windows and routes events between them.
 * The constructor opens the display and creates the windows in dependency order, and the
 * destructor detaches and destroys them before it closes the connection. While the loop runs,
 * DispatchEvents handles the frame's own X events, and CFrameMessages passes window-layer messages
 * on to OnHelpText and OnMenuCommand. Layout and PaintStatus both work from the stored client
 * size, so that size must be updated before either is called.
 */
#include "tools/qmedit/EditorFrame.h"

#include "editor/HelpTextNotification.h"
#include "editor/SchematicWnd.h"
#include "editor/history/ModuleHistoryPanel.h"
#include "editor/history/NavigatorWnd.h"
#include "editor/library/ModuleFolderWatcher.h"
#include "editor/toolbox/Toolbox.h"
#include "engine/Folders.h"
#include "engine/Synth.h"
#include "platform/MainWindow.h"
#include "platform/Utf16.h"
#include "platform/Window.h"
#include "platform/WindowMessages.h"
#include "platform/Wnd.h"
#include "tools/common/ToolCommandLine.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <set>

namespace {

// Every component type the factory makes a display copy of, the modules
// of the program's module folder (its System modules among them) and of
// the user's module folder; the watcher looks after the user's folder.
void FillLibrary(CToolbox& toolbox)
{
    // The library has to be complete before the loop below, because the tag bar is built from the
    // tags of the items present at that moment.
    toolbox.AddAllTypes();
    toolbox.AddModuleFolder(GetModulesFolder());
    const CString userModules = GetUserModulesFolder();
    toolbox.AddModuleFolder(userModules);
    // The set merges tags shared by several items and hands them over in sorted order; the empty
    // tag is taken out so that it gets no entry in the bar.
    std::set<CString> tags;
    std::vector<CString> itemTags;
    for (const auto& item : toolbox.GetLibrary()) {
        item->GetTags(itemTags);
        tags.insert(itemTags.begin(), itemTags.end());
    }
    tags.erase(CString());
    toolbox.GetTagBar().SetTags(std::vector<CString>(tags.begin(), tags.end()));
    auto watcher = std::make_unique<CModuleFolderWatcher>();
    // The watcher is told its folder before it is resumed, then passes into the toolbox's
    // ownership.
    watcher->SetFolders({userModules});
    watcher->Resume();
    toolbox.SetWatcher(std::move(watcher));
}

} // namespace

// The frame's own window in the window layer: hidden, at the frame's
// corner. What the editor's windows send the application's main window
// arrives here and goes to the frame.
class CFrameMessages : public CWnd {
public:
    explicit CFrameMessages(CEditorFrame& frame) : m_frame(frame) {}

protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // A help notification without a record falls through to the base class, since the record
        // is dereferenced right away.
        if (message == WM_NOTIFY && wParam == kHelpTextNotification && lParam) {
            const auto& record = *reinterpret_cast<const CHelpTextRecord*>(lParam);
            m_frame.OnHelpText(record.help, record.detail);
            return 0;
        }
        if (message == WM_COMMAND) {
            // The low word of wParam carries the command's id in WM_COMMAND.
            m_frame.OnMenuCommand(LOWORD(wParam));
            return 0;
        }
        return CWnd::OnMessage(message, wParam, lParam);
    }

private:
    CEditorFrame& m_frame;
};

std::unique_ptr<CToolbox> CEditorFrame::MakeToolbox()
{
    auto toolbox = std::make_unique<CToolbox>();
    FillLibrary(*toolbox);
    return toolbox;
}

// The size asked for is the schematic's, so the members start out larger: 800x600 gives a frame of
// 1040x720, with 240 for the toolbox, 100 for the history and 20 for the status line.
CEditorFrame::CEditorFrame(CSynth& engine, std::unique_ptr<CToolbox> toolbox, const std::string& title, int width,
                           int height)
    : m_title(title), m_width(width + kToolboxWidth), m_height(height + kHistoryHeight + kStatusHeight),
      m_toolbox(std::move(toolbox))
{
    m_display = XOpenDisplay(nullptr);
    if (!m_display)
        throw CToolError("the editor needs an X11 display: none answers at DISPLAY");
    const int screen = DefaultScreen(m_display);
    m_window = XCreateSimpleWindow(m_display, RootWindow(m_display, screen), 0, 0, m_width, m_height, 0,
                                   BlackPixel(m_display, screen), BlackPixel(m_display, screen));
    m_deleteAtom = XInternAtom(m_display, "WM_DELETE_WINDOW", False);
    Atom protocols[] = {m_deleteAtom};
    // With this protocol registered, the window manager sends a ClientMessage when the user closes
    // the frame instead of cutting the connection, which gives DispatchEvents the chance to ask
    // first.
    XSetWMProtocols(m_display, m_window, protocols, 1);
    m_statusAtom = XInternAtom(m_display, "QM_STATUS_TEXT", False);
    // StructureNotifyMask brings the ConfigureNotify events and ExposureMask the Expose events
    // that DispatchEvents handles.
    XSelectInput(m_display, m_window, StructureNotifyMask | ExposureMask);
    XMapWindow(m_display, m_window);
    // Waits until the server has processed the requests, so the window exists there before others
    // are created under it.
    XSync(m_display, False);

    const HWND parent = qm::WrapNativeWindow(m_window);
    m_messages = std::make_unique<CFrameMessages>(*this);
    if (!m_messages->CreateEx(0, nullptr, "qmedit frame", WS_CHILD, 0, 0, 1, 1, parent, 0))
        throw CToolError("the frame's window could not be made");
    qm::SetMainWindow(m_messages->GetSafeHwnd());

    m_schematic = std::make_unique<CSchematicWnd>();
    m_schematic->AttachSynth(&engine);
    if (!m_schematic->CreateWindowUnder(parent, width, height))
        throw CToolError("the schematic window could not be made");
    m_schematic->SetFrameHost(this);
    m_schematic->RedrawSchematic();

    if (!m_toolbox->GetFrame().Create(parent, width, 0, kToolboxWidth, height))
        throw CToolError("the toolbox could not be made");
    m_toolbox->GetTagBar().LayoutButtons(false, false);
    m_toolbox->LayoutFrame();
    // Attached first: the entries are drawn as the shown module can take them.
    m_toolbox->AttachSchematicWnd(m_schematic.get());
    m_toolbox->GetListPanel().SetProgress(1);
    m_toolbox->RefreshList(true);

    m_history = std::make_unique<CModuleHistoryPanel>();
    m_navigator = std::make_unique<CNavigatorWnd>();
    if (!m_history->Create(parent, 0, height, width, kHistoryHeight)
        || !m_navigator->Create(parent, width, height, kToolboxWidth, kHistoryHeight))
        throw CToolError("the module history or the navigator could not be made");
    m_history->SetModifier(&m_schematic->GetModel());
    m_navigator->SetModifier(&m_schematic->GetModel());
    // Named last: whoever looks for the window by its title finds it ready.
    XStoreName(m_display, m_window, title.c_str());
    XFlush(m_display);
    SetFocus(m_schematic->GetSafeHwnd());
    // Registered after the last step that throws on failure, so the loop is not left with a
    // pointer to a frame whose construction was abandoned.
    GetGuiLoop().AddEventSource(this);
}

CEditorFrame::~CEditorFrame()
{
    // Comes first, so the loop stops calling into the frame before its parts are taken down.
    GetGuiLoop().RemoveEventSource(this);
    for (CWnd* companion : {static_cast<CWnd*>(m_history.get()), static_cast<CWnd*>(m_navigator.get())})
        if (companion)
            companion->DestroyWindow();
    m_history.reset(); // each detaches itself from the editing model
    m_navigator.reset();
    if (m_toolbox) {
        // The toolbox lets go of the schematic window while that window still exists.
        m_toolbox->AttachSchematicWnd(nullptr);
        m_toolbox->GetFrame().DestroyWindow();
        m_toolbox.reset(); // its watcher's threads end with it
    }
    if (m_schematic) {
        // Cleared before the window is destroyed, so the schematic no longer holds a pointer to a
        // frame that is going away.
        m_schematic->SetFrameHost(nullptr);
        m_schematic->DestroyWindow();
    }
    m_schematic.reset();
    if (m_messages) {
        qm::SetMainWindow(nullptr);
        m_messages->DestroyWindow();
    }
    if (m_display) {
        // The frame's window goes after its children, and the connection last, because destroying
        // the window still needs it.
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }
}

void CEditorFrame::ShowModified(bool modified)
{
    m_modified = modified;
    // m_title stays without the mark, so repeated calls do not pile up asterisks: "qmedit - a.qms"
    // shows as "qmedit - a.qms *" and later as "qmedit - a.qms" again.
    XStoreName(m_display, m_window, (modified ? m_title + " *" : m_title).c_str());
    XFlush(m_display);
}

void CEditorFrame::SetTitle(const std::string& title)
{
    m_title = title;
    // Reapplies the last known flag, so a new title keeps its mark while changes are pending.
    ShowModified(m_modified);
}

void CEditorFrame::Run()
{
    // Returns once DispatchEvents has posted the quit message.
    GetGuiLoop().Run();
}

int CEditorFrame::GetFileDescriptor()
{
    return ConnectionNumber(m_display);
}

bool CEditorFrame::HasQueuedEvents()
{
    // Xlib may already have read events into its own queue, where they no longer make the
    // descriptor readable; a wait on the descriptor alone would miss them. QueuedAlready only
    // looks at that queue and does no reading.
    return XEventsQueued(m_display, QueuedAlready) > 0;
}

void CEditorFrame::DispatchEvents()
{
    // XPending also flushes the output and reads what has arrived, so the loop runs until both the
    // queue and the connection are drained.
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == ClientMessage && static_cast<unsigned long>(event.xclient.data.l[0]) == m_deleteAtom) {
            // The question runs its box's loop inside this one; the frame
            // closes once it has been answered so.
            if (m_asking)
                continue;
            // While the question is open, its nested loop can enter this method again; the flag
            // makes a second close request be dropped instead of opening a second question.
            m_asking = true;
            const bool close = !m_mayClose || m_mayClose();
            m_asking = false;
            if (close)
                GetGuiLoop().PostQuitMessage();
        } else if (event.type == ConfigureNotify) {
            const int width = std::max(event.xconfigure.width, 1), height = std::max(event.xconfigure.height, 1);
            // Moving the frame also sends ConfigureNotify, so an unchanged size is skipped to
            // spare a new layout.
            if (width == m_width && height == m_height)
                continue;
            m_width = width;
            m_height = height;
            Layout();
            PaintStatus();
        } else if (event.type == Expose && event.xexpose.count == 0) {
            // Expose events come in series, and count tells how many still follow; waiting for
            // zero paints once per series, which suffices because the whole line is redrawn.
            PaintStatus();
        }
    }
}

void CEditorFrame::OnHelpText(const CString& hint, const CString& title)
{
    // With both texts the line reads "title - hint"; with one empty, the other stands alone
    // without the dash.
    const CString line = title.IsEmpty() ? hint : (hint.IsEmpty() ? title : title + " - " + hint);
    m_status = Utf16ToUtf8(Cp1252ToUtf16(line));
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_status.c_str());
    // Format 8 means the data is bytes, and the length leaves out the terminating null.
    XChangeProperty(m_display, m_window, m_statusAtom, XInternAtom(m_display, "UTF8_STRING", False), 8, PropModeReplace,
                    bytes, static_cast<int>(m_status.size()));
    PaintStatus();
}

void CEditorFrame::OnMenuCommand(UINT command)
{
    // Focus mode is handled here because it hides windows that the frame owns; other commands go
    // to the schematic window.
    if (command != CSchematicWnd::kCmdFocusMode) {
        m_schematic->RunMenuCommand(command);
        return;
    }
    m_focusMode = !m_focusMode;
    Layout();
}

void CEditorFrame::Layout()
{
    const int companions = m_focusMode ? SW_HIDE : SW_SHOW;
    m_toolbox->GetFrame().ShowWindow(companions);
    m_history->ShowWindow(companions);
    m_navigator->ShowWindow(companions);
    const int below = std::max(m_height - kStatusHeight, 1);
    if (m_focusMode) {
        // The hidden companions are not moved here; the other branch places them for the current
        // size when focus mode ends.
        m_schematic->Resize(m_width, below);
    } else {
        // In a 1040x720 frame, below is 700, which leaves the schematic 800x600, the toolbox at x
        // 800 and the history at y 600. The lower limit of 1 keeps sizes positive when the frame
        // is smaller than its companions.
        const int width = std::max(m_width - kToolboxWidth, 1), height = std::max(below - kHistoryHeight, 1);
        m_schematic->Resize(width, height);
        m_toolbox->GetFrame().MoveWindow(width, 0, kToolboxWidth, height);
        m_history->MoveWindow(0, height, width, kHistoryHeight);
        m_navigator->MoveWindow(width, height, kToolboxWidth, kHistoryHeight);
    }
    m_schematic->RedrawSchematic();
}

void CEditorFrame::PaintStatus()
{
    const int screen = DefaultScreen(m_display);
    GC gc = XCreateGC(m_display, m_window, 0, nullptr);
    XSetForeground(m_display, gc, 0xE8E8E8);
    // Fills the whole band first, so a shorter text leaves no remains of a longer one.
    XFillRectangle(m_display, m_window, gc, 0, m_height - kStatusHeight, static_cast<unsigned>(m_width), kStatusHeight);
    XSetForeground(m_display, gc, BlackPixel(m_display, screen));
    // The core font draws Latin-1; the texts are plain ASCII.
    XDrawString(m_display, m_window, gc, 6, m_height - 6, m_status.c_str(), static_cast<int>(m_status.size()));
    XFreeGC(m_display, gc);
    XFlush(m_display);
}
