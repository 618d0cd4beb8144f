#pragma once

// CInstPhidgetsIfKit: the interface kits (0/0/4, 0/0/8, 0/16/16, 2/2/2,
// 8/8/8) and the touch sensor, one class over a table row per board. Boolean
// inputs from 2 on switch the board's digital outputs while it is attached;
// the board's sensor values (Int) and digital inputs (Boolean) are reported
// on the outputs after output 0, in the order of the row. Boards whose
// sensors are reported have every sensor's change trigger set to 1 on
// attach (on the library's thread, before the attach event), so that every
// change is reported.

#include "components/hardware/phidgets/InstPhidgets.h"

struct IfKitRow {
    short typeId;
    const char* name;
    PhidgetsKind kind;
    int digitalOutputs;               // inputs 2 .. 2 + n - 1
    PhidgetsCallbacks::Route sensors; // output of sensor 0
    PhidgetsCallbacks::Route inputs;  // output of digital input 0
};

class CInstPhidgetsIfKit : public CInstPhidgets {
public:
    CInstPhidgetsIfKit(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return m_row.name; }
    CString GetDescription() override { return "Phidgets interface kit"; }
    void L2R_TriggerId(int id, short index) override;

    static const IfKitRow& RowOf(short typeId);

protected:
    void RegisterHandlers(const PhidgetLibrary& library) override;

private:
    const IfKitRow& m_row;
};
