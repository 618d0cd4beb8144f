#pragma once

// CInstGoalProgress: how far a learner has come through the schematic's
// teaching goals. Outputs 0 and 1 give the number of goals and the number
// completed, output 2 the engine's goal report; they fire whenever a goal
// comes, goes, is renamed or completed. A trigger at the input starts every
// goal over. An engine has one progress component: the last one made or
// inserted.

#include "engine/TeachingGoals.h"
#include "model/Inst.h"

class CInstGoalProgress : public CInst, public IGoalProgress {
public:
    static constexpr short kTypeId = 1072;

    CInstGoalProgress(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstGoalProgress() override;

    CString GetName() override { return "Goal Progress"; }
    CString GetDescription() override { return "The number of teaching goals, how many are completed, and the report"; }
    void DetachLinks() override;
    void AttachLinks() override;
    void OnRemoved() override;
    void OnInserted() override;
    int R2L_GetInt(int id, short index) override;
    // The report's lines joined by "\r\n", empty lines left out.
    CString R2L_GetString(int id, short index) override;
    // Reset: every goal's completed mark is cleared.
    void L2R_TriggerId(int id, short index) override;

    // Re-reads the counts and fires the three outputs.
    void OnGoalsChanged() override;

    int GetGoalCount() const { return m_goalCount; }
    int GetCompletedCount() const { return m_completedCount; }

private:
    void TakeOver();
    void StandDown();
    void FireOutputs();

    int m_goalCount = 0;
    int m_completedCount = 0;
};
