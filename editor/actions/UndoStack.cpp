#include "editor/actions/UndoStack.h"

#include "editor/SchematicModifier.h"

CAction::CAction(CSchematicModifier* modifier, bool flag)
    : m_modifier(modifier), m_flag(flag), m_module(modifier ? modifier->GetCurrentModule() : CModuleRef())
{}

void CUndoStack::Push(std::unique_ptr<CAction> action)
{
    if (!action)
        return;
    CAction* pushed = action.get();
    m_undo.push_back(std::move(action));
    pushed->Do();
    pushed->m_done = true;
    ClearRedo();
    if (!m_marker && !m_markerDropped)
        m_marker = pushed;
    Trim();
}

void CUndoStack::Trim()
{
    while (m_undo.size() > kMaxActions) {
        // A whole step: the oldest action and the flagged ones after it.
        do {
            if (m_undo.front().get() == m_marker) {
                m_marker = nullptr;
                m_markerDropped = true;
            }
            m_undo.pop_front();
        } while (!m_undo.empty() && m_undo.front()->GetFlag());
    }
}

std::vector<CAction*> CUndoStack::Undo()
{
    std::vector<CAction*> step;
    // The flagged actions undo with the one before them, newest first.
    while (!m_undo.empty()) {
        CAction* action = m_undo.back().get();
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
    while (!m_redo.empty() && (step.empty() || m_redo.back()->GetFlag())) {
        CAction* action = m_redo.back().get();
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
    if (m_markerDropped)
        return true;
    if (!m_marker)
        return !m_redo.empty();
    return !(!m_redo.empty() && m_redo.back().get() == m_marker);
}

void CUndoStack::ClearList(ActionList& list)
{
    for (std::unique_ptr<CAction>& action : list) {
        if (action.get() == m_marker)
            m_marker = nullptr;
        action.reset();
    }
    list.clear();
}

void CUndoStack::ClearUndo()
{
    ClearList(m_undo);
}

void CUndoStack::ClearRedo()
{
    ClearList(m_redo);
}

void CUndoStack::Clear()
{
    ClearUndo();
    ClearRedo();
    m_markerDropped = false;
}

std::vector<CAction*> CUndoStack::GetUndoActions() const
{
    std::vector<CAction*> actions;
    for (const std::unique_ptr<CAction>& action : m_undo)
        actions.push_back(action.get());
    return actions;
}
