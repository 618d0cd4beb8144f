#include "components/gui/KvGuiEdit.h"

#include "platform/MessageLoop.h"

void CKvGuiEdit::OnChange()
{
    if (!m_finished && m_changed)
        m_changed();
}

void CKvGuiEdit::Close(bool byTab, bool byClick)
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_done)
        m_done();
    // Destroying the window takes the focus away, which calls Close again;
    // the finished flag makes that call return at once.
    CInPlaceEdit::Close(byTab, byClick);
    DeleteLater();
}

void CKvGuiEdit::Abandon()
{
    m_changed = nullptr;
    m_done = nullptr;
    m_finished = true;
    CInPlaceEdit::Close(false, false);
    DeleteLater();
}

void CKvGuiEdit::DeleteLater()
{
    GetGuiLoop().PostCall([this] { delete this; });
}
