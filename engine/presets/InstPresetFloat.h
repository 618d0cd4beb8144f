#pragma once

// CInstPresetFloat (type 189): one float per program and one host
// parameter. Input 1 sets the live value (stored into the current program
// unless locked) and, as a host parameter, tells the host; the host's own
// sets come through SetFromHost and are not sent back.
//
// Inputs: 0 Preset (to the manager), 1 Float value, 2 String parameter
// name, 3 String host display text, 4 String host unit label, 5 Boolean host
// parameter, 6 Boolean in preset, 7 Float default, 8 Boolean editing (the
// host's automation gesture), 9 Float order. Outputs: 0 Float live value,
// 1 Trigger a change begins, 2 Trigger a change is done.

#include "engine/presets/InstPresetValues.h"

class CInstPresetFloat : public TInstPresetValues<float> {
public:
    static constexpr short kTypeId = 189;

    CInstPresetFloat(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override;
    CString GetDescription() override;
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    void Initialise() override;
    float R2L_GetFloat(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

    int GetPresetType() override { return prtFloat; }
    CString GetPresetTypeName() override { return "Float"; }
    void WriteText(CString& text, bool single) override;
    void ReadText(CPresetTextReader& text, bool single) override;
    void SetFromHost(int index, float value) override;
    float GetHostValue(int /*index*/) override { return m_live; }

    bool IsEditing() const { return m_editing; }

protected:
    float DefaultProgram() override;
    void OnLiveLoaded(int id) override;
    void WriteValue(CArchive& ar, const float& value) override { ar << value; }
    void ReadValue(CArchive& ar, float& into) override { ar >> into; }

private:
    bool m_editing = false;
    bool m_legacyInitialise = false; // loaded from a file without the editing flag
    int m_lastTriggerId = -1;
};
