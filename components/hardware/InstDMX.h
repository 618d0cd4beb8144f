#pragma once

// CInstDMX (type 1064): DMX512 lighting output through an FTDI USB serial
// adapter. The schematic gives the channel levels as hexadecimal text;
// the sender repeats the newest levels as frames on its own thread.
//
// Inputs: 0 adapter number, 1 connect, 2 disconnect, 3 levels (two
// hexadecimal digits per channel, channel 1 first), 4 send the levels.
// Output: 0 status text.
//
// Threads: the triggers run on the GUI thread; the sender's refresh thread
// is its own (CDmxSender). Without the FTDI library the component does
// nothing but say so, once, in its status text.

#include "components/hardware/DmxSender.h"
#include "model/Inst.h"

class CInstDMX : public CInst {
public:
    static constexpr short kTypeId = 1064;

    CInstDMX(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstDMX() override;

    CString GetName() override { return "DMX"; }
    CString GetDescription() override { return "Sends channel levels to a DMX512 line through an FTDI adapter"; }
    void OnRemoved() override;
    void Initialise() override;
    DWORD GetRequiredDlls() override { return rdFtdi; }
    bool IsInputActive(int /*index*/) override { return false; }
    CString R2L_GetString(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

    // Channel i from characters 2i and 2i + 1 read as "%X" reads them (0
    // when unreadable); the rest are 0. A final odd character and the
    // characters past channel 512 are not read.
    static CDmxSender::Levels ParseLevels(const CString& text);

private:
    bool HasLibrary(int id);

    CDmxSender m_sender;
    CString m_status = "Not Connected";
    bool m_reportedMissing = false;
};
