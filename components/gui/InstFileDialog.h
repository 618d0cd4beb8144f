#pragma once

// The file dialog component (103): a trigger on input 0 shows the open or
// save dialog with the filter, title, folder, file name and default
// extension of its inputs (unlinked inputs keep their defaults) and offers
// the chosen path on output 0; a choice is a state change of the component
// (GetData, SetData), so that undo and redo bring the earlier path back.
// The path is not saved with the schematic. GUI thread only.

#include "model/Inst.h"
#include "model/StateData.h"

class CFileDialogStateData : public CStateData {
public:
    explicit CFileDialogStateData(const CString& path) : m_path(path) {}
    std::unique_ptr<CStateData> Clone() const override { return std::make_unique<CFileDialogStateData>(*this); }

    CString m_path;
};

class CInstFileDialog : public CInst {
public:
    using CInst::CInst;
    void L2R_TriggerId(int id, short index) override;
    CString R2L_GetString(int id, short index) override;
    CStateData* GetData() override;
    void SetData(CStateData* data) override;

    // The dialog's filter of the user's text: pairs of description and
    // pattern separated by "|", where either the description or a pattern's
    // "*." may be left out; "All files (*.*)|*.*|" for none.
    static CString ConvertFilter(const CString& text);
    // The extension of the first pair whose pattern starts with "*." but
    // not "*.*", without "|", ".", "*" and "?" in front; empty for none.
    static CString DefaultExtensionOf(const CString& text);
    // Leading "|", ".", "*" and "?" taken away.
    static CString StripExtension(CString extension);

private:
    CString m_path;
};
