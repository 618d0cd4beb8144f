#pragma once

// The type-adaptive comparisons. The component type id chooses the
// operator: CInstAllCompare answers the comparison of input 0 with input 1
// as a Boolean when pulled; CInstAllCompareTrigger compares when a trigger
// arrives and passes the trigger on only when the comparison holds.
//
// Both inputs are compared by the type of input 0: Int, Float (every
// operator false with a NaN), String (case-sensitive), Boolean (false
// before true), and the three arrays (equal lengths, and no element pair
// breaking the operator).

#include "model/InstAllBase.h"

enum class CompareOperator { Equal, Less, LessOrEqual, Greater, GreaterOrEqual };

// The comparison of input 0 with input 1 of the component, input 1 pulled
// first; false for any other type of input 0.
bool CompareInputs(CInst& component, int id, CompareOperator op);

class CInstAllCompare : public CInstAllBase {
public:
    static constexpr short kEqualTypeId = 1048; // then less, less or equal, greater, greater or equal

    CInstAllCompare(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override;
    CString GetDescription() override { return "Compares the first input with the second"; }
    const TypeRows& GetTypeCombinations() override;
    bool CanChangeInputType(short /*index*/) override { return true; }
    // Files of versions 148 to 151 hold the older one-type form.
    void LoadData(CArchive& ar, WORD version) override;
    bool R2L_GetBoolean(int id, short index) override;
    // Passes a trigger on once per wave; consumers then pull the Boolean.
    void L2R_TriggerId(int id, short index) override;

    CompareOperator GetOperator() const { return m_operator; }

private:
    CompareOperator m_operator;
    int m_lastTriggerId = -1;
};

class CInstAllCompareTrigger : public CInstAllBase {
public:
    static constexpr short kEqualTypeId = 622;

    CInstAllCompareTrigger(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override;
    CString GetDescription() override { return "Passes a trigger on when the comparison holds"; }
    const TypeRows& GetTypeCombinations() override;
    bool CanChangeInputType(short /*index*/) override { return true; }
    void L2R_TriggerId(int id, short index) override;

    CompareOperator GetOperator() const { return m_operator; }

private:
    CompareOperator m_operator;
    int m_lastTriggerId = -1;
};
