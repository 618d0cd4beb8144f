#pragma once

// CUndoStack: the actions done in one schematic window, oldest first, and
// the ones undone since, in the order they were undone. Push runs an action
// and forgets what was undone. Undo and Redo move one step (an action with
// the flagged actions pushed right after it) between the two lists.
//
// The saved position is the state the document was opened or last saved
// in: the newest action of the undo list then (none when it was empty). The
// document is unmodified exactly while the undo list ends there again, so
// undoing or redoing back to it clears the modified state. A change that is
// not on the stack (MarkUnrecordedChange) leaves no state of the stack equal
// to the saved one: the document stays modified until it is saved again or
// the stack is cleared. So does deleting the action the position names: the
// redo list that a push drops, or the oldest steps going over the bound.
//
// The undo list keeps at most kMaxActions actions: the oldest steps go
// first.
//
// Threads: the GUI thread only; no lock.

#include "editor/actions/Action.h"

#include <cstdint>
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
    // The present state is the saved one (the document was just saved).
    void MarkSaved();
    // Something changed the document beside the stack.
    void MarkUnrecordedChange();
    void ClearUndo();
    void ClearRedo();
    // Starts afresh: both lists empty, the present state counts as saved.
    void Clear();

    std::size_t GetUndoCount() const { return m_undo.size(); }
    std::size_t GetRedoCount() const { return m_redo.size(); }
    // The undo list's actions, oldest first (borrowed).
    std::vector<CAction*> GetUndoActions() const;

private:
    // An action on the stack with the number the stack gave it: numbers are
    // never reused, so a position names one state for good.
    struct Entry {
        std::unique_ptr<CAction> action;
        std::uint64_t serial;
    };
    using ActionList = std::list<Entry>;
    static constexpr std::uint64_t kEmpty = 0;                // the position of an empty undo list
    static constexpr std::uint64_t kUnreachable = UINT64_MAX; // no state of the stack is the saved one
    std::uint64_t Position() const { return m_undo.empty() ? kEmpty : m_undo.back().serial; }
    void ClearList(ActionList& list);
    bool InRedoList(std::uint64_t serial) const;
    // Drops the oldest steps while the undo list is too long.
    void Trim();

    ActionList m_undo;
    ActionList m_redo;
    std::uint64_t m_nextSerial = 1;
    std::uint64_t m_saved = kEmpty;
};
