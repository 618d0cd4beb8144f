#pragma once

// CInstPresetFloatArray (type 409): a list of floats per program; as a host
// parameter one per element, named "Name-1" to "Name-N". The element count
// is set in the editor (input 1); a selected element (input 2) is read and
// written on its own through inputs 3 and outputs 1 and 2.
//
// Inputs: 0 Preset, 1 Int element count, 2 Int selected element, 3 Float
// value of the selected element, 4 String parameter name, 5 String host
// display text, 6 String host unit label, 7 Boolean host parameter, 8
// Boolean in preset, 9 Float default, 10 FloatArray whole array, 11 Trigger
// reset to default, 12 Boolean editing, 13 Float order. Outputs: 0
// FloatArray live array, 1 Float live value of the selected element, 2 Int
// selected element, 3 Trigger a change begins, 4 Trigger a change is done.

#include "engine/presets/InstPresetValues.h"

class CInstPresetFloatArray : public TInstPresetValues<FloatArray> {
public:
    static constexpr short kTypeId = 409;

    CInstPresetFloatArray(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override;
    CString GetDescription() override;
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    void Initialise() override;
    int R2L_GetInt(int id, short index) override;
    float R2L_GetFloat(int id, short index) override;
    FloatArray* R2L_GetFloatArray(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

    int GetPresetType() override { return prtFloatArray; }
    CString GetPresetTypeName() override { return "Float Array"; }
    int GetParameterSlotCount() override;
    void WriteText(CString& text, bool single) override;
    void ReadText(CPresetTextReader& text, bool single) override;
    void SetFromHost(int index, float value) override;
    float GetHostValue(int index) override;
    CString GetHostName(int index) override;

    int GetSelectedElement() const { return m_selected; }

protected:
    FloatArray DefaultProgram() override;
    FloatArray DefaultFor(const FloatArray& value) override;
    void OnLiveLoaded(int id) override;
    void WriteValue(CArchive& ar, const FloatArray& value) override;
    void ReadValue(CArchive& ar, FloatArray& into) override;

private:
    // The element host parameter index serves, limited to the last one; -1
    // below the first host index, without one or without elements.
    int ElementOfHostIndex(int index) const;
    int ElementCount() const { return static_cast<int>(m_live.size()); }
    float DefaultValue();
    void SelectElement(int id);
    // The live element, and the current program's unless locked.
    void SetElement(int element, float value);
    // Tells the host every element's value.
    void AutomateEveryElement();
    void ReadRowText(CPresetTextReader& text, bool single, int rows);

    bool m_editing = false;
    int m_selected = 0;
    int m_lastTriggerId = -1;
    int m_lastSelectionId = -1;
};
