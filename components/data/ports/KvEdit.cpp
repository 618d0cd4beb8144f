#include "components/data/ports/KvEdit.h"

#include "components/data/ports/InstEditBase.h"
#include "platform/MessageLoop.h"

int CKvEdit::OnCreate()
{
    const int result = CInPlaceEdit::OnCreate();
    m_ended = false;
    return result;
}

void CKvEdit::OnChange()
{
    if (m_owner && !m_ended)
        m_owner->OnEditChanged();
}

void CKvEdit::Close(bool byTab, bool byClick)
{
    if (m_ended)
        return;
    const CString text = GetWindowText();
    m_ended = true;
    // An edit ended by a key or a click still holds the keys; one that lost
    // the focus to another window does not.
    const bool heldKeys = ::GetFocus() == m_hWnd;
    HWND schematic = ::GetParent(m_hWnd);
    if (m_owner)
        m_owner->ApplyEditText(GetStartingText(), text, byTab, byClick);
    // Destroying the window takes the focus away, which calls Close again;
    // the ended flag makes that call return at once.
    CInPlaceEdit::Close(byTab, byClick);
    // The keys go back to the schematic window the edit lay over, so that
    // its shortcuts work at once, without a click.
    if (heldKeys && !::GetFocus() && schematic && ::IsWindow(schematic))
        ::SetFocus(schematic);
    if (m_owner)
        m_owner->ForgetInPlaceEdit(this);
    m_owner = nullptr;
    DeleteLater();
}

void CKvEdit::Abandon()
{
    m_owner = nullptr;
    m_ended = true;
    CInPlaceEdit::Close(false, false);
    DeleteLater();
}

void CKvEdit::DeleteLater()
{
    GetGuiLoop().PostCall([this] { delete this; });
}
