#pragma once

// CInstAllSelect: two value inputs and a Boolean selector; the output
// offers input 1 while the selector is true, input 0 while it is false.
// The choice is made once per request id, so repeated pulls of one wave
// agree. Only triggers of the selected input, and changes of the selector,
// pass on. The last selector state is saved.

#include "components/data/switches/InstAllHoldBase.h"

class CInstAllSelect : public CInstAllHoldBase {
public:
    CInstAllSelect(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Select"; }
    CString GetDescription() override { return "Outputs input 1 when the selector is true, else input 0"; }
    const TypeRows& GetTypeCombinations() override;
    bool CanChangeInputType(short index) override { return index == 0 || index == 1; }

    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    void L2R_TriggerId(int id, short index) override;

    void Evaluate(int id);

protected:
    void Refresh(int id) override;

private:
    bool PullSelector(int id);

    int m_lastRequestId = -1;
    bool m_lastSelector = false;
};
