#pragma once

// Teaching goals: the goal components of a schematic that a learner
// completes while working through a lesson, the one component that shows
// the progress, the report of the goals, and the goal data a schematic file
// carries at its start, read without loading the schematic.

#include "platform/Archive.h"
#include "platform/CString.h"

#include <vector>

// A goal as the engine's readers see it. Its label is the goal's name.
class ITeachingGoal {
public:
    virtual ~ITeachingGoal() = default;
    virtual CString GetGoalLabel() const = 0;
    virtual bool IsGoalCompleted() const = 0;
    // Whole seconds from the engine's start to the completing trigger.
    virtual int GetGoalSeconds() const = 0;
    // Clears the completed flag; the seconds stay.
    virtual void ResetGoal() = 0;
};

// The component that shows how many goals there are and how many are done.
class IGoalProgress {
public:
    virtual ~IGoalProgress() = default;
    // Re-read the counts and fire the outputs.
    virtual void OnGoalsChanged() = 0;
};

class CTeachingGoals {
public:
    // Appends unless present; true when added.
    bool Add(ITeachingGoal* goal);
    // True when it was there.
    bool Remove(ITeachingGoal* goal);
    const std::vector<ITeachingGoal*>& Items() const { return m_goals; }
    int CountCompleted() const;
    void Reset();
    // One line per goal in list order: the label, or "Goal<n>" (1-based)
    // for an empty one, and for a completed goal ", Completed in hh:mm:ss".
    std::vector<CString> GetReport() const;

    void SetProgress(IGoalProgress* progress) { m_progress = progress; }
    // Clears only when progress is the registered one; returns the previous one.
    IGoalProgress* ClearProgress(IGoalProgress* progress);
    IGoalProgress* GetProgress() const { return m_progress; }
    // Tells the progress component, if any.
    void NotifyProgress();

private:
    std::vector<ITeachingGoal*> m_goals; // borrowed; goals leave before they die
    IGoalProgress* m_progress = nullptr; // borrowed
};

// The goal block at the start of a schematic archive: the 16-bit file
// version (above 5000 it stands for the version less 5000), and from
// version 136 a 32-bit count and per goal its name, a 32-bit completed
// flag and, when that is 1, the 32-bit seconds. Read as "name,completed"
// per goal, with ",seconds" appended for a completed one. Files before
// version 136 carry no goals.
std::vector<CString> ReadGoalDataFromArchive(CArchive& ar);
// The block after its version word, which the caller has read.
std::vector<CString> ReadGoalBlock(CArchive& ar, WORD version);
// Writes the count and the goals of a block (the caller writes the version).
void WriteGoalBlock(CArchive& ar, const std::vector<ITeachingGoal*>& goals);
// A module file (a 32-bit length of the bytes after its version word,
// the version, the module record) marks the goal block that follows its
// version by writing the version plus this offset.
constexpr WORD kGoalBlockVersionOffset = 5000;

// The goals of a schematic file, zipped or plain: of a module file when
// its version word says that a goal block follows, else of the archive's
// start. Empty for a missing or unreadable file.
std::vector<CString> ExtractGoalData(const CString& path);
