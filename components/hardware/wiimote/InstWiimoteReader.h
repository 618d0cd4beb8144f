#pragma once

// CInstWiimoteReader: what the components that read a part of one connected
// Wii remote share. Input 0 is the remote's number; output 0 tells whether
// a remote of that number is connected, and is fired when the number's
// links change. Each trigger of the number looks the remote up afresh and
// reads it (Refresh); at start every output fires once.
//
// Threads: the GUI thread. The remote is borrowed from WiimoteList until
// the next trigger.

#include "components/hardware/wiimote/Wiimote.h"
#include "model/Inst.h"

class CInstWiimoteReader : public CInst {
public:
    void Initialise() override;
    void OnInputLinksChanged(short index) override;
    void L2R_TriggerId(int id, short index) override;

protected:
    static constexpr int inNumber = 0, outSelected = 0;

    // lastOutput: the component's last output pin.
    CInstWiimoteReader(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, int lastOutput);

    // Looks the remote of the number up again (null when none is connected).
    CWiimote* SelectRemote(int id);
    bool IsSelected() const { return m_remote != nullptr; }
    // Reads the remote SelectRemote has just looked up and fires the outputs.
    virtual void Refresh(int id) = 0;

private:
    int m_lastOutput;
    CWiimote* m_remote = nullptr;
};
