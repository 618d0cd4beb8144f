#pragma once

// The names of the files and folders that match a wildcard pattern (a
// folder path and a last part with * and ?), without their folder, in the
// order the file system gives them; no recursion. A search that finds
// nothing or fails gives an empty list.

#include "model/Inst.h"

class CInstFindFiles : public CInst {
public:
    static constexpr short kTypeId = 271;

    using CInst::CInst;
    CString GetName() override { return "Find Files"; }
    CString GetDescription() override { return "The names of the files and folders that match a pattern"; }
    int R2L_GetInt(int id, short index) override;
    // Output 0: every name followed by a line break (CR LF).
    CString R2L_GetString(int id, short index) override;
    StringArray* R2L_GetStringArray(int id, short index) override;
    // A trigger on input 1 searches, then fires the three outputs.
    void L2R_TriggerId(int id, short index) override;

private:
    StringArray m_names;
};
