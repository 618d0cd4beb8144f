#pragma once

// The latching switches of the type-adaptive family.
//
// CInstAllLSwitch: two value inputs; a trigger on either makes it the
// selected input, captures its value and passes the trigger on with a new
// id. The output keeps the captured value; before any trigger a pull
// captures the selected input. The selected input is saved.
//
// CInstAllTSwitch: sample and hold. Each trigger on input 1 captures the
// value of input 0 and fires the output; the held value is saved.

#include "components/data/switches/InstAllHoldBase.h"

class CInstAllLSwitch : public CInstAllHoldBase {
public:
    CInstAllLSwitch(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Latch Switch"; }
    CString GetDescription() override { return "Outputs the value of the input triggered last"; }
    const TypeRows& GetTypeCombinations() override;
    bool CanChangeInputType(short /*index*/) override { return true; }

    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    void OnTypesChanged(int id) override;
    void L2R_TriggerId(int id, short index) override;

    void Capture(int id, short input);
    int GetSelectedInput() const { return m_selected; }

protected:
    void Refresh(int id) override;

private:
    BYTE m_selected = 0;
    BYTE m_reentry = 0;
    int m_lastTriggerId = -1;
};

class CInstAllTSwitch : public CInstAllHoldBase {
public:
    CInstAllTSwitch(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Sample and Hold"; }
    CString GetDescription() override { return "Holds the value it takes at each trigger"; }
    const TypeRows& GetTypeCombinations() override;
    bool CanChangeInputType(short index) override { return index == 0; }

    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    void OnTypesChanged(int id) override;
    void L2R_TriggerId(int id, short index) override;

    // Gives the held value input 0's type.
    void PrepareHeldValue();
    void Capture(int id);
};
