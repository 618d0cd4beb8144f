#pragma once

// CInstPresetString (type 536): a text per program; never a host parameter.
//
// Inputs: 0 Preset, 1 String value, 2 String parameter name, 3 String
// default text, 4 Float order, 5 Boolean in preset. Outputs: 0 String live
// text, 1 Trigger a change begins, 2 Trigger a change is done.

#include "engine/presets/InstPresetValues.h"

class CInstPresetString : public TInstPresetValues<CString> {
public:
    static constexpr short kTypeId = 536;

    CInstPresetString(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override;
    CString GetDescription() override;
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    CString R2L_GetString(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

    int GetPresetType() override { return prtString; }
    CString GetPresetTypeName() override { return "String"; }
    void WriteText(CString& text, bool single) override;
    void ReadText(CPresetTextReader& text, bool single) override;

protected:
    CString DefaultProgram() override;
    void OnLiveLoaded(int id) override;
    void WriteValue(CArchive& ar, const CString& value) override { ar << value; }
    void ReadValue(CArchive& ar, CString& into) override { ar >> into; }

private:
    int m_lastTriggerId = -1;
};
