/*
 * Hands what a queued GUI event carries to whoever can act on it. Message boxes, lists and edits
 * go to the event's component; view changes find the module GUI behind an input and pass it to one
 * shared actions object. Where the receiver is missing, the event does nothing.
 */
#include "engine/TimedEventGuiActions.h"

#include "model/ConnectorIn.h"
#include "platform/Cursor.h"
#include "platform/MessageBox.h"

#include <atomic>

namespace {

// Shared by the whole program and atomic, so it can be exchanged while another thread loads it.
std::atomic<IModuleGuiViewActions*> g_viewActions{nullptr};

// The module GUI behind the input, with the actions that change it; false
// when either is missing.
bool FindModuleGui(CConnectorIn* input, int id, CInstModuleGui*& gui, IModuleGuiViewActions*& actions)
{
    if (!input)
        return false;
    gui = input->GetModuleGui(id);
    actions = g_viewActions.load();
    return gui && actions;
}

} // namespace

int IRubyGuiActions::ShowMessageBox(int /*id*/, const CString& text, const CString& title, UINT flags)
{
    return MessageBoxA(nullptr, text, title, flags);
}

IModuleGuiViewActions* SetModuleGuiViewActions(IModuleGuiViewActions* actions)
{
    return g_viewActions.exchange(actions);
}

void CTimedEventMessageBox::Fire()
{
    if (m_component)
        m_component->ShowMessageBox(m_id, m_text, m_title, m_flags);
}

void CTimedEventShowCursor::Fire()
{
    ShowCursor(m_show ? TRUE : FALSE);
}

void CTimedEventCreateDropList::Fire()
{
    if (m_component)
        m_component->ShowDropList(*this);
}

void CTimedEventCreateEdit::Fire()
{
    if (m_component)
        m_component->ShowInPlaceEdit(*this);
    // The receiver sees the font only through a const event, so whatever it needs after
    // ShowInPlaceEdit returns must be its own copy.
    m_font.reset();
}

void CTimedEventSetViewSize::Fire()
{
    CInstModuleGui* gui = nullptr;
    IModuleGuiViewActions* actions = nullptr;
    if (FindModuleGui(m_input, m_viewId, gui, actions))
        actions->SetViewSize(*gui, *m_input, m_viewId, m_width, m_height);
}

void CTimedEventSetShowInParent::Fire()
{
    CInstModuleGui* gui = nullptr;
    IModuleGuiViewActions* actions = nullptr;
    if (FindModuleGui(m_input, m_viewId, gui, actions))
        actions->SetShowInParent(*gui, *m_input, m_viewId, m_show);
}

void CTimedEventRefreshRubyEditor::Fire()
{
    // A null target also casts to null, so one test covers both cases.
    if (auto* component = dynamic_cast<IRubyGuiActions*>(m_target))
        component->RefreshEditorView();
}
