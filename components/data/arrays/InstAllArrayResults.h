#pragma once

// The type-adaptive components that compute one array from array inputs:
//
// CInstAllArrayAppend: the first input's array followed by the second's.
// It computes on each new trigger and passes the trigger on with a fresh
// id; a pull computes when the result has another element kind, or, with a
// new id, when the trigger is being sent over several links.
//
// CInstAllSort: the input's array in ascending order, computed once per
// request id. Strings compare byte-wise, case-sensitive.
//
// Both hold their result until the next computation and compute under the
// engine's audio lock.

#include "model/InstAllBase.h"

class CArrayResult {
public:
    enum Kind { kNone, kFloat, kInt, kString };
    // The element kind of an array connector type.
    static Kind KindOfType(int type);

    Kind GetKind() const { return m_kind; }
    // Empties the arrays and takes the kind.
    void Reset(Kind kind);
    void Free() { Reset(kNone); }

    FloatArray floats;
    IntArray ints;
    StringArray strings;

private:
    Kind m_kind = kNone;
};

class CInstAllArrayAppend : public CInstAllBase {
public:
    CInstAllArrayAppend(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Append Arrays"; }
    CString GetDescription() override { return "The first array followed by the second"; }
    const TypeRows& GetTypeCombinations() override;
    bool CanChangeInputType(short /*index*/) override { return true; }
    void LoadData(CArchive& ar, WORD version) override;

    IntArray* R2L_GetIntArray(int id, short index) override;
    FloatArray* R2L_GetFloatArray(int id, short index) override;
    StringArray* R2L_GetStringArray(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

    void Compute(int id);
    void FreeResult() { m_result.Free(); }

private:
    // Whether the result, brought up to date for the pull, is of the kind.
    bool Answers(int id, short index, int type, CArrayResult::Kind kind);

    CArrayResult m_result;
    int m_lastTriggerId = -1;
    int m_lastRequestId = -1;
};

class CInstAllSort : public CInstAllBase {
public:
    CInstAllSort(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Sort"; }
    CString GetDescription() override { return "The array in ascending order"; }
    const TypeRows& GetTypeCombinations() override;
    bool CanChangeInputType(short /*index*/) override { return true; }

    IntArray* R2L_GetIntArray(int id, short index) override;
    FloatArray* R2L_GetFloatArray(int id, short index) override;
    StringArray* R2L_GetStringArray(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    bool Answers(int id, short index, int type, CArrayResult::Kind kind);
    void Compute(int id, CArrayResult::Kind kind);

    CArrayResult m_result;
    int m_lastTriggerId = -1;
    int m_lastRequestId = -1;
};
