// The Ruby component's code editors and its snippets menu: the live editor
// that opens over the code view, runs the code again on every change and
// hands the end of the edit to the schematic window as a step to undo; the
// snippets button's slide; and the menu of code snippets that inserts a
// snippet's text into the code.
//
// Threads: the GUI thread.

#include "components/system/InstShellExecute.h"
#include "drawing/DrawingScopes.h"
#include "engine/CodeChangeNotification.h"
#include "engine/Preferences.h"
#include "engine/SchematicView.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "platform/Cp1252.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/MessageLoop.h"
#include "platform/Process.h"
#include "platform/Window.h"
#include "ruby/InstRubyEdit.h"
#include "ruby/TitleMenu.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The live editor's control id in the schematic window.
constexpr UINT kLiveEditorId = 3;

LONG Round(float value)
{
    return static_cast<LONG>(std::lround(value));
}

LPARAM PointParameter(LONG x, LONG y)
{
    return static_cast<LPARAM>((y & 0xFFFF) << 16 | (x & 0xFFFF));
}

int CountLineFeeds(const CString& text)
{
    return static_cast<int>(std::count(text.GetString(), text.GetString() + text.GetLength(), '\n'));
}

} // namespace

// ---- The live editor ------------------------------------------------------------------------

bool CInstRubyEdit::IsEditing() const
{
    return m_liveWindow && m_liveWindow->GetSafeHwnd() && m_liveWindow->IsWindowVisible();
}

RECT CInstRubyEdit::LiveEditorRect()
{
    const float z = m_parent ? m_parent->GetZoom() : 1.0f;
    const PointF offset = m_parent ? m_parent->GetViewOffset() : PointF();
    const RectF view =
        GetCodeViewRect(PointF(static_cast<float>(m_x), static_cast<float>(m_y)), z, PointF(offset.X, offset.Y));
    const LONG left = Round(view.X), top = Round(view.Y), width = Round(view.Width), height = Round(view.Height);
    return RECT{left + 1, top + 1, left + width - 1, top + height - 1};
}

void CInstRubyEdit::OpenEditor(const PointF& point)
{
    if (IsEditing())
        return;
    IModelEngine* engine = GetEngine();
    const HWND parent = engine ? engine->GetViewWindow() : nullptr;
    if (!parent)
        return;
    const RECT rect = LiveEditorRect();
    // A low status pane leaves the tab and the scroll marks under the window.
    if (m_statusPaneHeight < 2.0f)
        m_showTab = false;
    // The window of the last edit was only hidden (its editor reported the
    // end of the edit from inside its own focus handler); it goes now.
    DestroyLiveEditor();
    m_liveWindow = std::make_unique<CCodeEditorWnd>(m_live);
    if (!m_liveWindow->Create(parent, rect, kLiveEditorId, false)) {
        m_liveWindow.reset();
        m_showTab = true;
        return;
    }
    m_live.SetState(m_editorState);
    m_live.Reparse();
    SlideSnippetsButton(rect, true);
    m_liveWindow->ShowWindow(SW_SHOW);
    m_liveWindow->SetFocus();
    m_errorAtOpen = !GetErrorText().IsEmpty();
    if (point.X > 0.0f && point.Y > 0.0f) {
        const float z = m_parent ? m_parent->GetZoom() : 1.0f;
        const LPARAM at = PointParameter(Round((point.X - static_cast<float>(m_x) - 1.0f) * z),
                                         Round((point.Y - static_cast<float>(m_y)) * z));
        m_liveWindow->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        m_liveWindow->SendMessage(WM_LBUTTONUP, 0, at);
    }
    if (CSynth* synth = Synth())
        synth->InvalidateView(this);
}

void CInstRubyEdit::OnEditorChange()
{
    if (!m_editStart)
        m_editStart = m_editorState;
    m_live.GetState(m_editorState);
    OnCodeChanged();
    m_live.Reparse();
}

void CInstRubyEdit::OnEditorStateChange(const CMultiLineStateData& before, const CMultiLineStateData& after)
{
    if (!m_guiAlive)
        return; // the component is going
    m_display.SetState(after);
    m_display.Reparse();
    m_displayRefreshed = true;
    if (m_liveWindow && m_liveWindow->GetSafeHwnd())
        m_liveWindow->ShowWindow(SW_HIDE);
    CSynth* synth = Synth();
    // Undone, the edit gives back the text as it was before, byte for byte.
    const CMultiLineStateData start = m_editStart ? *m_editStart : before;
    m_editStart.reset();
    SendCodeChange(synth, this, m_liveWindow ? m_liveWindow->GetSafeHwnd() : nullptr, true, start, after);
    SlideSnippetsButton(LiveEditorRect(), false);
    m_showTab = true;
    // The window goes once its focus handler, which reported this, is done.
    std::weak_ptr<bool> alive = m_guiAlive;
    GetGuiLoop().PostCall([this, alive] {
        if (alive.lock() && !IsEditing())
            DestroyLiveEditor();
    });
    if (synth)
        synth->InvalidateView(this);
}

void CInstRubyEdit::DestroyLiveEditor()
{
    if (!m_liveWindow)
        return;
    // The window may still hold the focus: its end reports nothing more.
    std::unique_ptr<CCodeEditorWnd> window = std::move(m_liveWindow);
    if (window->GetSafeHwnd())
        window->DestroyWindow();
}

void CInstRubyEdit::SlideSnippetsButton(const RECT& rect, bool opening)
{
    IModelEngine* engine = GetEngine();
    const HWND target = engine ? engine->GetViewWindow() : nullptr;
    const float z = m_parent ? m_parent->GetZoom() : 1.0f;
    if (!target || z <= 0.0f || m_codeHeight <= 2.0f)
        return;
    const int width = static_cast<int>(4.0f * z), height = static_cast<int>(3.0f * z);
    // A: the body's top-right corner without the button; B: the button alone.
    Gdiplus::Bitmap corner(width, height, Gdiplus::PixelFormat32bppPARGB);
    Gdiplus::Bitmap button(width, height, Gdiplus::PixelFormat32bppPARGB);
    {
        Gdiplus::Graphics g(&corner);
        CGraphicsQualityScope quality(&g, false);
        DrawAt(g, PointF(4.0f - m_codeWidth, 0.0f), z, 0);
    }
    {
        Gdiplus::Graphics g(&button);
        CGraphicsQualityScope quality(&g, false);
        const Gdiplus::Color body = IsOff() ? Gdiplus::Color(255, 0x60, 0x60, 0x60) : Gdiplus::Color(255, 0x60, 0, 0);
        DrawSnippetsButton(g, GetSnippetsButtonRect(PointF(3.0f - m_codeWidth, 0.0f), z, PointF()), z, body);
    }
    Gdiplus::Bitmap frame(width + 1, static_cast<int>(2.5f * z), Gdiplus::PixelFormat32bppPARGB);
    Gdiplus::Graphics composed(&frame);
    HDC dc = ::GetDC(target);
    if (!dc)
        return;
    {
        Gdiplus::Graphics window(dc);
        const float hidden = -(3.0f * z + 2.0f);
        const float step = opening ? -z / 100.0f : z / 400.0f;
        const float at = static_cast<float>(rect.right) - 4.0f * z;
        const float top = static_cast<float>(rect.top - 1);
        // Every frame at once: the last one stays until the window repaints.
        for (float v = opening ? 0.0f : hidden; opening ? v >= hidden : v <= 0.0f; v += step) {
            composed.Clear(Gdiplus::Color(0, 0, 0, 0));
            composed.DrawImage(&corner, 1.0f, 0.0f);
            composed.DrawImage(&button, 1.0f, v);
            window.DrawImage(&frame, at, top);
        }
    }
    ::ReleaseDC(target, dc);
}

// ---- The snippets menu ----------------------------------------------------------------------

std::unique_ptr<CTitleMenu> CInstRubyEdit::BuildSnippetsMenu() const
{
    auto title = std::make_unique<CTitleMenu>();
    title->AddTitle("Add Code Snippets");
    std::vector<CMenu*> open{title.get()};
    UINT next = kFirstSnippetCommand;
    const std::size_t count = m_snippetMenuTexts.size();
    for (std::size_t i = 0; i < count; ++i) {
        const int level = m_snippetMenuLevels[i];
        if (i > 0 && level < m_snippetMenuLevels[i - 1]) {
            for (int up = m_snippetMenuLevels[i - 1] - level; up > 0 && open.size() > 1; --up)
                open.pop_back();
        }
        const bool folder = i < m_snippetMenuFolders.size() && m_snippetMenuFolders[i];
        if (i + 1 < count && level < m_snippetMenuLevels[i + 1]) {
            open.push_back(open.back()->AppendPopup(MF_STRING, m_snippetMenuTexts[i]));
        } else if (folder) {
            // A folder with nothing in it takes no command, so that the
            // snippets after it keep theirs.
            open.back()->AppendMenu(MF_GRAYED, 0, m_snippetMenuTexts[i]);
        } else {
            open.back()->AppendMenu(MF_STRING, next++, m_snippetMenuTexts[i]);
        }
    }
    title->AddSeparator();
    title->AppendMenu(MF_STRING, next++, "Set Default");
    title->AppendMenu(MF_STRING, next++, "Save Snippet...");
    title->AppendMenu(MF_STRING, next, "Open Snippets Folder...");
    return title;
}

void CInstRubyEdit::ShowSnippetsMenu()
{
    IModelEngine* engine = GetEngine();
    const HWND window = engine ? engine->GetViewWindow() : nullptr;
    if (!window)
        return;
    ListSnippets();
    std::shared_ptr<CTitleMenu> menu = BuildSnippetsMenu();
    // The menu hangs from the button's bottom-left corner.
    const float z = m_parent ? m_parent->GetZoom() : 1.0f;
    const PointF offset = m_parent ? m_parent->GetViewOffset() : PointF();
    const RectF button =
        GetSnippetsButtonRect(PointF(static_cast<float>(m_x), static_cast<float>(m_y)), 1.0f, PointF());
    POINT at{static_cast<LONG>(button.X * z + 0.5f - offset.X),
             static_cast<LONG>((button.Y + button.Height) * z + 0.5f - offset.Y)};
    ::ReleaseCapture();
    ::ClientToScreen(window, &at);
    // The callback holds the menu until the tracker is done with it.
    std::weak_ptr<bool> alive = m_guiAlive;
    qm::TrackPopupMenuAsync(*menu, at, window, [this, alive, menu](UINT command) {
        if (alive.lock())
            OnSnippetCommand(command == 0 ? -1 : static_cast<int>(command) - static_cast<int>(kFirstSnippetCommand));
    });
}

void CInstRubyEdit::OnSnippetCommand(int index)
{
    const int n = static_cast<int>(m_snippetTexts.size());
    CSynth* synth = Synth();
    if (index < 0 || index > n + 2)
        return;
    if (index == n) {
        if (SaveDefaultSnippet())
            MessageBoxA(nullptr, "Default code for Ruby Components has been updated", "Ruby", MB_OK);
        else
            MessageBoxA(nullptr, "There was a problem updating the default code file", "Ruby", MB_OK | MB_ICONWARNING);
        return;
    }
    if (index == n + 1) {
        SaveSnippetAs();
        return;
    }
    if (index == n + 2) {
        // The desktop's file manager shows the folder; the path is one argument.
        ReapChildLater(StartProcess({kOpenDocumentProgram, Cp1252ToUtf8(GetSnippetFolder())}, std::string(), nullptr));
        return;
    }
    CString snippet = m_snippetTexts[static_cast<std::size_t>(index)];
    if (snippet.IsEmpty())
        return;
    const CString old = m_editorState.text;
    if (!old.IsEmpty())
        snippet = "\r\n\r\n" + snippet;
    const int p = CountLineFeeds(old);
    const int q = CountLineFeeds(snippet);
    CMultiLineStateData before = m_editorState;
    before.text = old;
    before.topLine = 0;
    m_editorState.text = old + snippet;
    m_editorState.topLine = 0;
    m_display.SetState(m_editorState);
    m_display.Reparse();
    m_displayRefreshed = true;
    if (IsEditing()) {
        m_live.SetState(m_editorState);
        m_live.Reparse();
    }
    SendCodeChange(synth, this, nullptr, false, before, m_editorState);
    ClearWatches();
    ++m_codeRevision;
    PostRunCode(true);
    m_display.Reparse();
    OpenEditor(PointF());
    if (IsEditing())
        m_live.Reparse();
    if (!old.IsEmpty()) {
        const int visible = m_live.GetScreenLines();
        m_live.ScrollToLine(std::max(q > visible ? p + 2 : p + q - visible + 2, 0));
        m_live.SetCursorPos({p + 2, 0});
    }
    for (auto& input : m_inputs)
        if (input->GetType() == ctView)
            input->Redraw(NewTriggerId());
}

bool CInstRubyEdit::SaveSnippetAs()
{
    qm::FileDialogRequest request;
    request.open = false;
    request.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    request.title = "Save Code Snippet";
    request.filter = "Snippet Files (*.txt)|*.txt|";
    request.initialFileName = "New Snippet";
    request.defaultExtension = "txt";
    const CString remembered = CPreferences::Get().m_lastSnippetFolder;
    request.initialFolder = Cp1252ToUtf8(remembered.IsEmpty() ? GetSnippetFolder() : remembered);
    CString chosen;
    if (!qm::RunFileDialog(request, chosen))
        return false;
    const int slash = chosen.ReverseFind('/');
    if (slash > 0)
        CPreferences::Get().m_lastSnippetFolder = chosen.Left(slash);
    return WriteCodeTo(chosen);
}
