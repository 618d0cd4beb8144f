/*
 * Turns key, mouse and focus messages into calls of the virtual Close and leaves the rest to
 * CEdit. No handler goes on to CEdit after Close, because the window may be destroyed by then.
 */
#include "platform/InPlaceEdit.h"

#include <cmath>

void CInPlaceEdit::Close(bool /*byTab*/, bool /*byClick*/)
{
    if (m_hWnd)
        DestroyWindow();
}

void CInPlaceEdit::SetTextFont(const CString& face, int style, float height)
{
    RECT client{};
    GetClientRect(&client);
    // A client height of 20 gives 20 pixels; a given height of 17.6 is rounded to 18.
    const float pixels = height != 0.0f ? height : static_cast<float>(client.bottom - client.top);
    CEdit::SetTextFont(face, style == 1, style == 2, std::trunc(pixels + 0.5f));
}

int CInPlaceEdit::OnCreate()
{
    SetTextFont("Arial", 0, 0.0f);
    return 0;
}

void CInPlaceEdit::OnSetFocus(HWND previous)
{
    // Taken at each gain of the focus, so Escape goes back to the text of that moment.
    m_startingText = GetWindowText();
    SetCapture();
    CEdit::OnSetFocus(previous);
}

void CInPlaceEdit::OnKillFocus(HWND next)
{
    CEdit::OnKillFocus(next);
    Close(false, false);
}

void CInPlaceEdit::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    switch (key) {
    case VK_RETURN:
        if (IsMultiLine()) // starts a line (the character that follows)
            break;
        Close(false, false);
        return;
    case VK_TAB: Close(true, false); return;
    case VK_ESCAPE:
        SetWindowText(m_startingText);
        Close(false, false);
        return;
    default: break;
    }
    CEdit::OnKeyDown(key, repeat, flags);
}

void CInPlaceEdit::OnChar(UINT character, UINT repeat, UINT flags)
{
    // OnKeyDown has already dealt with these keys; their characters must not land in the text.
    if ((character == VK_RETURN && !IsMultiLine()) || character == VK_TAB || character == VK_ESCAPE) {
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
        return;
    }
    CEdit::OnChar(character, repeat, flags);
}

void CInPlaceEdit::OnLButtonDown(UINT flags, CPoint point)
{
    if (!InClient(point)) {
        Close(false, true);
        return;
    }
    CEdit::OnLButtonDown(flags, point);
}

void CInPlaceEdit::OnLButtonUp(UINT flags, CPoint point)
{
    CEdit::OnLButtonUp(flags, point);
    // Takes the capture again after CEdit's handling, provided the window still exists.
    if (m_hWnd)
        SetCapture();
}
