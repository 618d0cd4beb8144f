#pragma once

// Whole text files as bytes, without any conversion (no byte-order mark,
// line ends as they are):
// - CInstTextLoad (288): a trigger on input 1 reads the file named on
//   input 0; output 0 gives the text, output 1 fires once it is read.
// - CInstTextSave (287): a trigger on input 2 writes the text of input 0 to
//   the file named on input 1, creating its folders; output 0 fires once
//   every byte is written.
// Paths are completed as ComponentPaths.h says. A file that cannot be
// opened, read or written fires nothing and shows nothing.
//
// Threads: the GUI thread.

#include "model/Inst.h"

class CInstTextLoad : public CInst {
public:
    static constexpr short kTypeId = 288;
    using CInst::CInst;

    CString GetName() override { return "Text Load"; }
    CString GetDescription() override { return "Loads a whole text file"; }
    CString R2L_GetString(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    CString m_text;
};

class CInstTextSave : public CInst {
public:
    static constexpr short kTypeId = 287;
    using CInst::CInst;

    CString GetName() override { return "Text Save"; }
    CString GetDescription() override { return "Saves a text as a whole file"; }
    void L2R_TriggerId(int id, short index) override;

private:
    bool Save(const CString& text, const CString& path);
};
