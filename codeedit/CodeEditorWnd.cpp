/*
 * Feeds a child window's messages to a borrowed editor, which does the editing and painting, and
 * adds what needs a window: focus, mouse capture and the find box. The editor is attached in
 * OnCreate and detached in OnDestroy. Two flags link the find box with the focus handlers:
 * m_openingFindBox covers the time while the box opens, and m_inFindBox remembers from OnKillFocus
 * to OnSetFocus that the focus only went to the box.
 */
#include "codeedit/CodeEditorWnd.h"

#include "codeedit/MultiLineEditor.h"
#include "platform/Cursor.h"
#include "platform/DC.h"
#include "platform/FindReplaceWindow.h"
#include "platform/GdiplusGraphics.h"
#include "platform/WindowInput.h"
#include "platform/WindowMessages.h"

#include <string>
#include <utility>

namespace {

bool KeyDown(int key)
{
    // The top bit says that the key is down; the lowest bit is the toggle state and must not
    // count.
    return (GetKeyState(key) & 0x8000) != 0;
}

} // namespace

CCodeEditorWnd::~CCodeEditorWnd()
{
    // Destroyed here, while the object is still whole, so that OnDestroy can detach the editor.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CCodeEditorWnd::Create(HWND parent, const RECT& rect, UINT id, bool visible)
{
    return CreateEx(0, "CodeEditor", "", WS_CHILD | (visible ? WS_VISIBLE : 0), rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, parent, id);
}

int CCodeEditorWnd::OnCreate()
{
    RECT client{};
    GetClientRect(&client);
    m_editor.CreateInPlace(client.right - client.left, client.bottom - client.top, this);
    return 0;
}

void CCodeEditorWnd::OnDestroy()
{
    // Only a box that this window owns is closed; one opened from another editor stays. It goes
    // before the editor is detached, because its actions work on that editor.
    if (qm::GetFindReplaceOwner() == m_hWnd)
        qm::EndFindReplace();
    m_editor.DestroyInPlace();
}

void CCodeEditorWnd::ShowCaret()
{
    m_editor.EnsureVisible(m_editor.GetCursorPos());
    Invalidate(FALSE);
}

void CCodeEditorWnd::OpenFindBox(bool replace)
{
    qm::FindReplaceRequest request;
    request.owner = m_hWnd;
    request.replace = replace;
    const CCrystalEditView::SearchSettings& last = m_editor.GetLastSearch();
    const std::string selected = m_editor.GetSelectedText();
    // A selection within one line becomes the text to find; an empty one, or one with a line
    // break, leaves the last search in place. With "mov" selected the box starts with "mov".
    request.what = !selected.empty() && selected.find_first_of("\r\n") == std::string::npos ? selected : last.what;
    request.with = last.with;
    request.matchCase = last.matchCase;
    request.wholeWord = last.wholeWord;
    qm::FindReplaceActions actions;
    // The box closes with this window (OnDestroy), so the editor outlives it.
    actions.findNext = [this](const qm::FindReplaceRequest& r, bool forward) {
        const bool found = m_editor.FindText(r.what, r.matchCase, r.wholeWord, forward);
        ShowCaret();
        return found;
    };
    actions.replace = [this](const qm::FindReplaceRequest& r) {
        // Noted before the search, so the replacement is kept even when nothing matches.
        m_editor.SetLastReplacement(r.with);
        const bool found = m_editor.ReplaceSelection(r.what, r.with, r.matchCase, r.wholeWord);
        ShowCaret();
        return found;
    };
    actions.replaceAll = [this](const qm::FindReplaceRequest& r) {
        m_editor.SetLastReplacement(r.with);
        const int count = m_editor.ReplaceAll(r.what, r.with, r.matchCase, r.wholeWord);
        ShowCaret();
        return count;
    };
    // The box may take the focus while it opens, before it is known as the box.
    m_openingFindBox = true;
    qm::ShowFindReplaceWindow(request, std::move(actions));
    m_openingFindBox = false;
}

void CCodeEditorWnd::OnSize(UINT /*type*/, int width, int height)
{
    m_editor.SetViewSize(width, height);
    Invalidate(FALSE);
}

void CCodeEditorWnd::OnPaint()
{
    CPaintDC dc(this);
    Gdiplus::Graphics graphics(dc.GetSafeHdc());
    m_editor.Paint(&graphics);
}

// The exchange reads the flag and clears it in one step, so the next focus that comes from
// elsewhere counts as an ordinary one.
void CCodeEditorWnd::OnSetFocus(HWND /*previous*/)
{
    // Back from the box (which may be gone by now) the editor's snapshot stays.
    m_editor.OnSetFocus(std::exchange(m_inFindBox, false));
    Invalidate(FALSE);
}

void CCodeEditorWnd::OnKillFocus(HWND next)
{
    // A drag cut short by the loss of focus would otherwise go on holding the mouse.
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    // The null test matters: next is null when the focus leaves for another program, and that must
    // not match a box that doesn't exist.
    if (m_openingFindBox || (next && next == qm::GetFindReplaceWindow()))
        m_inFindBox = true;
    m_editor.OnKillFocus(m_inFindBox);
    Invalidate(FALSE);
}

BOOL CCodeEditorWnd::OnSetCursor(HWND /*window*/, UINT /*hitTest*/, UINT /*message*/)
{
    ::SetCursor(LoadCursor(nullptr, IDC_IBEAM));
    // TRUE ends the handling; the default would put the class's cursor back.
    return TRUE;
}

void CCodeEditorWnd::OnKeyDown(UINT key, UINT /*repeat*/, UINT /*flags*/)
{
    const bool control = KeyDown(VK_CONTROL);
    // Letter keys have the code of the capital letter, with or without Shift. The editor doesn't
    // see these two combinations.
    if (control && (key == 'F' || key == 'H')) {
        OpenFindBox(key == 'H');
        return;
    }
    m_editor.OnKeyDown(key, KeyDown(VK_SHIFT), control);
    if (key == VK_F1 + 2) // F3 may have moved the caret out of sight
        ShowCaret();
}

// AltGr is reported as Control and Alt together, so a character with both down is let through;
// otherwise those typed with AltGr, such as @ on a German keyboard, would be lost.
void CCodeEditorWnd::OnChar(UINT character, UINT /*repeat*/, UINT /*flags*/)
{
    // Control combinations arrive as keys.
    if (KeyDown(VK_CONTROL) && !KeyDown(VK_MENU))
        return;
    m_editor.OnChar(character);
}

void CCodeEditorWnd::OnLButtonDown(UINT /*flags*/, CPoint point)
{
    if (::GetFocus() != m_hWnd)
        SetFocus();
    // With the capture, a drag that leaves the window still sends its moves and its release here.
    SetCapture();
    m_editor.OnLButtonDown(point, KeyDown(VK_SHIFT));
}

void CCodeEditorWnd::OnLButtonUp(UINT /*flags*/, CPoint point)
{
    m_editor.OnLButtonUp(point);
    // OnKillFocus may have released the capture already, and another window's capture must not be
    // ended.
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    // Called once the selection has its final extent, not during the drag.
    m_editor.NoteSelection();
}

void CCodeEditorWnd::OnLButtonDblClk(UINT /*flags*/, CPoint point)
{
    m_editor.OnLButtonDblClk(point);
    m_editor.NoteSelection();
}

void CCodeEditorWnd::OnMButtonDown(UINT /*flags*/, CPoint point)
{
    if (::GetFocus() != m_hWnd)
        SetFocus();
    m_editor.PastePrimarySelection(point);
}

void CCodeEditorWnd::OnMouseMove(UINT flags, CPoint point)
{
    // The button's state comes with the message itself, so no flag can go stale when a release is
    // missed.
    m_editor.OnMouseMove(point, (flags & MK_LBUTTON) != 0);
}

BOOL CCodeEditorWnd::OnMouseWheel(UINT /*flags*/, short delta, CPoint /*point*/)
{
    m_editor.OnMouseWheel(delta);
    // TRUE marks the wheel as handled, so it isn't passed on to the parent.
    return TRUE;
}
