#include "editor/actions/UndoStack.h"

#include "editor/SchematicModifier.h"

#include <iterator>

CAction::CAction(CSchematicModifier* modifier, bool flag)
    : m_modifier(modifier), m_flag(flag), m_module(modifier ? modifier->GetCurrentModule() : CModuleRef())
{}

void CUndoStack::Push(std::unique_ptr<CAction> action)
{
    if (!action)
        return;
    CAction* pushed = action.get();
    m_undo.push_back(Entry{std::move(action), m_nextSerial++});
    pushed->Do();
    pushed->m_done = true;
    ClearRedo();
    Trim();
}

void CUndoStack::Trim()
{
    while (m_undo.size() > kMaxActions) {
        // A whole step: the oldest action and the flagged ones after it.
        // The newest step stays, however many actions it holds: the caller
        // may still be pushing it and holds its actions.
        std::size_t stepSize = 1;
        for (auto next = std::next(m_undo.begin()); next != m_undo.end() && next->action->GetFlag(); ++next)
            ++stepSize;
        if (stepSize == m_undo.size())
            break;
        bool savedInStep = m_saved == kEmpty;
        std::uint64_t last = kEmpty;
        for (; stepSize > 0; --stepSize) {
            last = m_undo.front().serial;
            savedInStep = savedInStep || last == m_saved;
            m_undo.pop_front();
        }
        // The empty undo list now stands for the state after the dropped
        // step; the states before it cannot be reached any more.
        if (m_saved == last)
            m_saved = kEmpty;
        else if (savedInStep)
            m_saved = kUnreachable;
    }
}

std::vector<CAction*> CUndoStack::Undo()
{
    std::vector<CAction*> step;
    // The flagged actions undo with the one before them, newest first.
    while (!m_undo.empty()) {
        CAction* action = m_undo.back().action.get();
        m_redo.push_back(std::move(m_undo.back()));
        m_undo.pop_back();
        action->Undo();
        action->m_done = false;
        step.push_back(action);
        if (!action->GetFlag())
            break;
    }
    return step;
}

std::vector<CAction*> CUndoStack::Redo()
{
    std::vector<CAction*> step;
    // The last undone is the step's first action; its flagged ones follow.
    while (!m_redo.empty() && (step.empty() || m_redo.back().action->GetFlag())) {
        CAction* action = m_redo.back().action.get();
        m_undo.push_back(std::move(m_redo.back()));
        m_redo.pop_back();
        action->Redo();
        action->m_done = true;
        step.push_back(action);
    }
    return step;
}

bool CUndoStack::IsModified() const
{
    return Position() != m_saved;
}

void CUndoStack::MarkSaved()
{
    m_saved = Position();
}

void CUndoStack::MarkUnrecordedChange()
{
    m_saved = kUnreachable;
}

void CUndoStack::ClearList(ActionList& list)
{
    for (Entry& entry : list)
        entry.action.reset();
    list.clear();
}

bool CUndoStack::InRedoList(std::uint64_t serial) const
{
    for (const Entry& entry : m_redo)
        if (entry.serial == serial)
            return true;
    return false;
}

void CUndoStack::ClearUndo()
{
    // The present state keeps its modified state; a saved one below it is gone.
    const bool saved = !IsModified();
    ClearList(m_undo);
    if (saved)
        m_saved = kEmpty;
    else if (!InRedoList(m_saved))
        m_saved = kUnreachable;
}

void CUndoStack::ClearRedo()
{
    // A saved position among them stays unreachable: serials never recur.
    ClearList(m_redo);
}

void CUndoStack::Clear()
{
    ClearList(m_undo);
    ClearList(m_redo);
    m_saved = kEmpty;
}

std::vector<CAction*> CUndoStack::GetUndoActions() const
{
    std::vector<CAction*> actions;
    for (const Entry& entry : m_undo)
        actions.push_back(entry.action.get());
    return actions;
}
