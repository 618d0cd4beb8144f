#include "codeedit/CodeEditorWnd.h"

#include "codeedit/MultiLineEditor.h"
#include "platform/Cursor.h"
#include "platform/DC.h"
#include "platform/GdiplusGraphics.h"
#include "platform/WindowInput.h"
#include "platform/WindowMessages.h"

namespace {

bool KeyDown(int key)
{
    return (GetKeyState(key) & 0x8000) != 0;
}

} // namespace

CCodeEditorWnd::~CCodeEditorWnd()
{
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
    m_editor.DestroyInPlace();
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

void CCodeEditorWnd::OnSetFocus(HWND /*previous*/)
{
    m_editor.OnSetFocus();
    Invalidate(FALSE);
}

void CCodeEditorWnd::OnKillFocus(HWND /*next*/)
{
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    m_editor.OnKillFocus();
    Invalidate(FALSE);
}

BOOL CCodeEditorWnd::OnSetCursor(HWND /*window*/, UINT /*hitTest*/, UINT /*message*/)
{
    ::SetCursor(LoadCursor(nullptr, IDC_IBEAM));
    return TRUE;
}

void CCodeEditorWnd::OnKeyDown(UINT key, UINT /*repeat*/, UINT /*flags*/)
{
    m_editor.OnKeyDown(key, KeyDown(VK_SHIFT), KeyDown(VK_CONTROL));
}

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
    SetCapture();
    m_editor.OnLButtonDown(point, KeyDown(VK_SHIFT));
}

void CCodeEditorWnd::OnLButtonUp(UINT /*flags*/, CPoint point)
{
    m_editor.OnLButtonUp(point);
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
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
    m_editor.OnMouseMove(point, (flags & MK_LBUTTON) != 0);
}

BOOL CCodeEditorWnd::OnMouseWheel(UINT /*flags*/, short delta, CPoint /*point*/)
{
    m_editor.OnMouseWheel(delta);
    return TRUE;
}
