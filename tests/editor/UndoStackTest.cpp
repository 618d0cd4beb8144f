// The undo stack with actions that only count what is done to them and log
// it: what Push, Undo and Redo run, in which order, which actions go
// together in one step, how the saved position decides the modified state
// (saves, changes beside the stack, dropped actions), and that the stack
// keeps a bounded number of actions.

#include "editor/actions/UndoStack.h"

#include <gtest/gtest.h>

#include <string>

namespace qmtest {
namespace {

class CLogAction : public CAction {
public:
    CLogAction(std::string name, std::string& log, int& alive, bool flag = false)
        : CAction(nullptr, flag), m_name(std::move(name)), m_log(log), m_alive(alive)
    {
        ++m_alive;
    }
    ~CLogAction() override { --m_alive; }
    void Do() override { m_log += "do " + m_name + ";"; }
    void Undo() override { m_log += "undo " + m_name + ";"; }

private:
    std::string m_name;
    std::string& m_log;
    int& m_alive;
};

class UndoStackTest : public ::testing::Test {
protected:
    CAction* Push(const std::string& name, bool flag = false)
    {
        auto action = std::make_unique<CLogAction>(name, log, alive, flag);
        CAction* pushed = action.get();
        stack.Push(std::move(action));
        return pushed;
    }
    std::string Take()
    {
        std::string taken;
        taken.swap(log);
        return taken;
    }

    std::string log;
    int alive = 0;
    CUndoStack stack;
};

TEST_F(UndoStackTest, PushRunsTheActionOnceAndMarksItDone)
{
    EXPECT_FALSE(stack.IsModified()) << "a new stack";
    CAction* a = Push("a");
    EXPECT_EQ(Take(), "do a;");
    EXPECT_TRUE(a->IsDone());
    EXPECT_TRUE(stack.IsModified());
    EXPECT_EQ(stack.GetUndoCount(), 1u);
    EXPECT_EQ(stack.GetRedoCount(), 0u);
    CAction* b = Push("b");
    Take();
    stack.Undo();
    EXPECT_EQ(Take(), "undo b;");
    EXPECT_FALSE(b->IsDone());
    // Redo of a kind that keeps the default runs Do again.
    stack.Redo();
    EXPECT_EQ(Take(), "do b;");
    EXPECT_TRUE(b->IsDone());
}

TEST_F(UndoStackTest, TheModifiedStateFollowsUndoAndRedoAroundTheSavedPosition)
{
    // Each sequence: operations, each followed by whether the document is
    // modified. p push, u undo, r redo, s save, c a change beside the stack.
    struct Row {
        char op;
        bool modified;
    };
    const std::vector<std::vector<Row>> sequences = {
        // Saved when opened.
        {{'p', true},
         {'p', true},
         {'u', true},
         {'u', false},
         {'u', false}, // nothing left to undo
         {'r', true},
         {'r', true},
         {'u', true},
         {'u', false},
         {'p', true},
         {'u', false},
         {'r', true}},
        // Saved after two actions: undo and redo both lead back to it.
        {{'p', true},
         {'p', true},
         {'s', false},
         {'u', true},
         {'u', true},
         {'r', true},
         {'r', false},
         {'p', true},
         {'u', false}},
        // Saved with an undone action: a push drops the saved state's
        // successor, not the saved state.
        {{'p', true}, {'p', true}, {'u', true}, {'s', false}, {'r', true}, {'u', false}, {'p', true}, {'u', false}},
        // Saved after an action that a push then drops with the redo list.
        {{'p', true}, {'p', true}, {'s', false}, {'u', true}, {'p', true}, {'u', true}, {'u', true}, {'r', true}},
        // A change beside the stack: no undo or redo reaches the saved state
        // until the next save.
        {{'p', true}, {'u', false}, {'c', true}, {'r', true}, {'u', true}, {'s', false}, {'r', true}, {'u', false}},
    };
    for (std::size_t i = 0; i < sequences.size(); ++i) {
        stack.Clear();
        EXPECT_FALSE(stack.IsModified());
        int n = 0;
        for (const Row& row : sequences[i]) {
            if (row.op == 'p')
                Push("x" + std::to_string(n));
            else if (row.op == 'u')
                stack.Undo();
            else if (row.op == 'r')
                stack.Redo();
            else if (row.op == 's')
                stack.MarkSaved();
            else
                stack.MarkUnrecordedChange();
            EXPECT_EQ(stack.IsModified(), row.modified) << "sequence " << i << ", row " << n << " (" << row.op << ")";
            ++n;
        }
    }
}

TEST_F(UndoStackTest, FlaggedActionsUndoAndRedoWithTheActionPushedBeforeThem)
{
    Push("a");
    Push("b");
    Push("b1", true);
    Push("b2", true);
    Take();
    const std::vector<CAction*> undone = stack.Undo();
    EXPECT_EQ(Take(), "undo b2;undo b1;undo b;");
    EXPECT_EQ(undone.size(), 3u);
    for (CAction* action : undone)
        EXPECT_FALSE(action->IsDone());
    stack.Redo();
    EXPECT_EQ(Take(), "do b;do b1;do b2;");
    stack.Undo();
    stack.Undo();
    EXPECT_EQ(Take(), "undo b2;undo b1;undo b;undo a;");
    EXPECT_FALSE(stack.IsModified());
    stack.Redo();
    EXPECT_EQ(Take(), "do a;") << "a step ends before the next unflagged action";
}

TEST_F(UndoStackTest, APushDeletesWhatWasUndoneAndClearEmptiesEverything)
{
    Push("a");
    Push("b");
    Push("c");
    stack.Undo();
    stack.Undo();
    EXPECT_EQ(alive, 3);
    Push("d");
    EXPECT_EQ(alive, 2) << "b and c are gone";
    EXPECT_FALSE(stack.CanRedo());
    stack.Clear();
    EXPECT_EQ(alive, 0);
    EXPECT_FALSE(stack.IsModified()) << "a cleared stack starts afresh";
    EXPECT_FALSE(stack.CanUndo());
    EXPECT_TRUE(stack.Undo().empty());
    EXPECT_TRUE(stack.Redo().empty());
}

TEST_F(UndoStackTest, TheStackKeepsTheNewestStepsAndOnceTheSavedStateIsGoneStaysModified)
{
    const std::size_t limit = CUndoStack::kMaxActions;
    for (std::size_t i = 0; i < limit; ++i)
        Push("a" + std::to_string(i));
    EXPECT_EQ(stack.GetUndoCount(), limit);
    Push("last");
    EXPECT_EQ(stack.GetUndoCount(), limit);
    EXPECT_EQ(alive, static_cast<int>(limit)) << "the oldest went";
    while (stack.CanUndo())
        stack.Undo();
    EXPECT_TRUE(stack.IsModified()) << "the opened state cannot be reached any more";
    Take();
    stack.Redo();
    EXPECT_EQ(Take(), "do a1;") << "the oldest kept";
}

TEST_F(UndoStackTest, AStateSavedAfterTheOldestStepIsReachedOnceThatStepHasGone)
{
    Push("first");
    stack.MarkSaved();
    for (std::size_t i = 0; i < CUndoStack::kMaxActions; ++i)
        Push("a" + std::to_string(i));
    ASSERT_EQ(stack.GetUndoCount(), CUndoStack::kMaxActions) << "first went";
    while (stack.CanUndo()) {
        EXPECT_TRUE(stack.IsModified());
        stack.Undo();
    }
    EXPECT_FALSE(stack.IsModified()) << "all kept steps undone: the state saved after first";
    stack.Redo();
    EXPECT_TRUE(stack.IsModified());
}

TEST_F(UndoStackTest, AStepOfFlaggedActionsLeavesTheBoundAsAWhole)
{
    Push("g");
    for (std::size_t i = 1; i < CUndoStack::kMaxActions; ++i)
        Push("g" + std::to_string(i), true); // one step of kMaxActions actions
    Push("next");
    EXPECT_EQ(stack.GetUndoCount(), 1u) << "a step is never split";
}

TEST_F(UndoStackTest, TheNewestStepStaysWholeBeyondTheBound)
{
    // A step longer than the bound (an action and its clones for many
    // synchronised copies) pushes out everything before it but itself.
    Push("old");
    std::vector<CAction*> step{Push("new")};
    for (std::size_t i = 0; i < CUndoStack::kMaxActions + 5; ++i)
        step.push_back(Push("clone" + std::to_string(i), true));
    for (CAction* action : step)
        EXPECT_TRUE(action->IsDone()); // each still alive and done
    EXPECT_EQ(stack.Undo().size(), step.size());
    EXPECT_FALSE(stack.CanUndo()) << "the older step went";
}

} // namespace
} // namespace qmtest
