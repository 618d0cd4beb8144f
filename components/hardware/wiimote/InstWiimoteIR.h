#pragma once

// CInstWiimoteIR (type 584): the four infrared dots that a connected Wii
// remote's camera sees, refreshed on each trigger of the remote number.
//
// Input: 0 remote number. Outputs: 0 a remote is selected, then per dot
// (1, 4, 7, 10 first) visible, X and Y. A dot's three outputs fire while
// it is visible and when it goes; a dot that stays hidden fires nothing.
//
// Threads: the GUI thread.

#include "components/hardware/wiimote/InstWiimoteReader.h"

#include <array>

class CInstWiimoteIR : public CInstWiimoteReader {
public:
    static constexpr short kTypeId = 584;

    CInstWiimoteIR(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "Wiimote IR"; }
    CString GetDescription() override { return "The infrared dots a Wii remote sees"; }
    bool R2L_GetBoolean(int id, short index) override;
    float R2L_GetFloat(int id, short index) override;

private:
    void Refresh(int id) override;

    struct Dot {
        bool visible = false, wasVisible = false;
        float x = 0.0f, y = 0.0f, size = 0.0f;
    };
    std::array<Dot, 4> m_dots{};
};
