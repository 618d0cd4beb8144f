#pragma once

// CUndoStack: the actions done in one schematic window, oldest first, and
// the ones undone since, in the order they were undone. Push runs an action
// and forgets what was undone. Undo and Redo move one step (an action with
// the flagged actions pushed right after it) between the two lists.
//
// The saved marker names the first action pushed since the stack was made
// or cleared: the document is unmodified while nothing was done, or while
// exactly the actions from the marked one on are undone.
//
// The undo list keeps at most kMaxActions actions: the oldest steps go
// first. Once the marked action has gone that way, the unmodified state can
// no longer be reached and IsModified stays true until the stack is cleared.
//
// Threads: the GUI thread only; no lock.

#include "editor/actions/Action.h"

#include <list>
#include <memory>
#include <vector>

class CUndoStack {
public:
    static constexpr std::size_t kMaxActions = 1000;

    CUndoStack() = default;
    CUndoStack(const CUndoStack&) = delete;
    CUndoStack& operator=(const CUndoStack&) = delete;

    void Push(std::unique_ptr<CAction> action);
    // The actions of the step taken, in the order they ran; empty when
    // there was nothing to take.
    std::vector<CAction*> Undo();
    std::vector<CAction*> Redo();
    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    bool IsModified() const;
    void ClearUndo();
    void ClearRedo();
    void Clear();

    std::size_t GetUndoCount() const { return m_undo.size(); }
    std::size_t GetRedoCount() const { return m_redo.size(); }
    // The undo list's actions, oldest first (borrowed).
    std::vector<CAction*> GetUndoActions() const;
    const CAction* GetMarker() const { return m_marker; }

private:
    using ActionList = std::list<std::unique_ptr<CAction>>;
    void ClearList(ActionList& list);
    // Drops the oldest steps while the undo list is too long.
    void Trim();

    ActionList m_undo;
    ActionList m_redo;
    CAction* m_marker = nullptr; // in one of the lists, or null
    bool m_markerDropped = false;
};
