#pragma once

// CInstAllTeachingGoal: a step of a lesson. The first trigger at its input
// completes the goal and records how many seconds after the engine's start
// that happened; the label is the goal's name. The input takes the type of
// whatever is linked to it; a new type or a new name starts the goal over.

#include "engine/TeachingGoals.h"
#include "model/EditTextTarget.h"
#include "model/InstAllBase.h"

class CInstAllTeachingGoal : public CInstAllBase, public ITeachingGoal, public IEditTextTarget {
public:
    static constexpr short kTypeId = 1071;

    CInstAllTeachingGoal(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstAllTeachingGoal() override;

    CString GetName() override { return "Teaching Goal"; }
    CString GetDescription() override { return "Completed by the first trigger at its input"; }
    // From file version 152 on the type data comes first.
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    void DetachLinks() override;
    void AttachLinks() override;
    void OnRemoved() override;
    void OnInserted() override;
    bool CanChangeInputType(short /*index*/) override { return true; }
    void L2R_TriggerId(int id, short index) override;
    const TypeRows& GetTypeCombinations() override;
    void OnTypesChanged(int id) override;

    // The editor's rename: the label changes and the goal starts over.
    void SetGoalText(const CString& text);
    void SetEditText(const CString& text) override { SetGoalText(text); }

    CString GetGoalLabel() const override { return GetLabel(); }
    bool IsGoalCompleted() const override { return m_completed; }
    int GetGoalSeconds() const override { return m_seconds; }
    void ResetGoal() override { m_completed = false; }

private:
    void ClearAndUpdate();
    void Join();
    void Leave();

    bool m_completed = false;
    int m_seconds = 0;
};
