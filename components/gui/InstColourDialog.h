#pragma once

// The colour dialog component (171): a trigger at input 0 opens the colour
// chooser, starting from the colour at input 2. OK keeps the chosen colour
// as an undoable state change and fires output 1; Cancel fires output 2.
// Output 0 is the kept red, green and blue with the alpha of input 1 (255
// while input 1 has no link). Linking never opens the chooser.
//
// The chooser answers later, on the GUI thread, once it has closed; a
// component deleted meanwhile takes no answer. GUI thread only.

#include "model/Inst.h"
#include "model/StateData.h"
#include "platform/DC.h"
#include "platform/GdiplusTypes.h"

#include <memory>

class CColorDialogStateData : public CStateData {
public:
    explicit CColorDialogStateData(COLORREF colour) : colour(colour) {}
    std::unique_ptr<CStateData> Clone() const override { return std::make_unique<CColorDialogStateData>(*this); }

    COLORREF colour;
};

class CInstColorDialog : public CInst {
public:
    static constexpr short kTypeId = 171;

    using CInst::CInst;
    void L2R_TriggerId(int id, short index) override;
    Gdiplus::Color* R2L_GetColor(int id, short index) override;
    CStateData* GetData() override;
    void SetData(CStateData* data) override;
    bool IsInputActive(int index) override;
    // Red, green and blue bytes.
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;

    COLORREF GetChosen() const { return m_chosen; }

private:
    COLORREF m_chosen = 0;
    Gdiplus::Color m_output{0xFF000000};
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
