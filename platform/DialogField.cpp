#include "platform/DialogField.h"

#include "platform/WindowInput.h"

#include <utility>

namespace {

// The field's text area inside its frame, which stays in view round it.
constexpr int kInset = 2;
// The dialogs' font, Arial at 12 pixels to the em, is a line box of about
// 1.15 em (the edit control takes the line box's height).
constexpr float kLinePixels = 12.0f * 1.15f;

RECT Inside(const RECT& frame)
{
    return RECT{frame.left + kInset, frame.top + kInset, frame.right - kInset, frame.bottom - kInset};
}

} // namespace

bool CDialogField::Create(HWND dialog, const RECT& frame, UINT id, Handlers handlers)
{
    m_handlers = std::move(handlers);
    if (!CEdit::Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, Inside(frame), dialog, id))
        return false;
    SetTextFont("Arial", false, false, kLinePixels);
    return true;
}

void CDialogField::ShowText(const CString& text, bool selected)
{
    m_quiet = true;
    SetWindowText(text);
    m_quiet = false;
    if (selected)
        SetSel(0, -1);
}

void CDialogField::OnChange()
{
    if (!m_quiet && m_handlers.changed)
        m_handlers.changed();
}

void CDialogField::OnSetFocus(HWND previous)
{
    CEdit::OnSetFocus(previous);
    if (m_handlers.focused)
        m_handlers.focused();
}

void CDialogField::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE) {
        ::SendMessage(GetParent(), WM_KEYDOWN, key, MAKELPARAM(repeat, flags));
        return;
    }
    CEdit::OnKeyDown(key, repeat, flags);
}
