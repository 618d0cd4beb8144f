#pragma once

// CInstWiimoteIR (type 584): the four infrared dots that a connected Wii
// remote's camera sees, refreshed on each trigger of the remote number.
//
// Input: 0 remote number. Outputs: 0 a remote is selected, then per dot
// (1, 4, 7, 10 first) visible, X and Y. A dot's three outputs fire while
// it is visible and when it goes; a dot that stays hidden fires nothing.
//
// Threads: the GUI thread. The remote is taken afresh from WiimoteList on
// each trigger; it is borrowed, never kept past the next.

#include "components/hardware/wiimote/Wiimote.h"
#include "model/Inst.h"

class CInstWiimoteIR : public CInst {
public:
    static constexpr short kTypeId = 584;

    CInstWiimoteIR(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "Wiimote IR"; }
    CString GetDescription() override { return "The infrared dots a Wii remote sees"; }
    void Initialise() override;
    void OnInputLinksChanged(short index) override;
    bool R2L_GetBoolean(int id, short index) override;
    float R2L_GetFloat(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    void Refresh(int id);

    struct Dot {
        bool visible = false, wasVisible = false;
        float x = 0.0f, y = 0.0f, size = 0.0f;
    };
    CWiimote* m_remote = nullptr; // borrowed from WiimoteList until the next trigger
    std::array<Dot, 4> m_dots{};
};
