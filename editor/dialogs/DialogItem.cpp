/*
 * Ties an item to one control of a dialog by id; text, style and repainting all go through the
 * dialog, and an item not yet tied reads as empty and ignores Invalidate.
 */
#include "editor/dialogs/DialogItem.h"

#include "editor/dialogs/Dialog.h"

bool CDialogItem::SubclassDlgItem(int id, CDialog* dialog)
{
    if (!dialog || dialog->GetControlRect(id).right == 0)
        return false;
    m_dialog = dialog;
    m_id = id;
    // Runs after m_dialog and m_id are set, so an override can read the text and style, and before
    // AttachItem, so the item is prepared when the dialog first paints it.
    PreSubclassWindow();
    dialog->AttachItem(id, this);
    return true;
}

CString CDialogItem::GetWindowText() const
{
    return m_dialog ? m_dialog->GetControlText(m_id) : CString();
}

DWORD CDialogItem::GetStyle() const
{
    return m_dialog ? m_dialog->GetControlStyle(m_id) : 0;
}

void CDialogItem::Invalidate()
{
    if (m_dialog)
        m_dialog->InvalidateControl(m_id);
}

// The lowest byte is red: 0xFF0000 gives red 0, green 0, blue 255. The result is fully opaque.
Gdiplus::Color ColorOfColorref(COLORREF colour)
{
    return Gdiplus::Color(255, static_cast<BYTE>(colour & 0xFF), static_cast<BYTE>((colour >> 8) & 0xFF),
                          static_cast<BYTE>((colour >> 16) & 0xFF));
}
