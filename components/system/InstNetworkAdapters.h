#pragma once

// Three small system components:
// - CInstMAC (530): a trigger reads the physical addresses of the network
//   adapters anew (getifaddrs): "XX-XX-XX-XX-XX-XX" each, joined by ",",
//   each address once; adapters without one (the loopback) are left out;
//   "Not Supported" when the interfaces cannot be read.
// - CInstQuitExe (558): a trigger asks the hosting application to quit,
//   when there is one (never in a plug-in).
// - CInstLowLevel (405): no pins and no behaviour.
//
// Threads: the GUI thread.

#include "model/Inst.h"

class CInstMAC : public CInst {
public:
    static constexpr short kTypeId = 530;
    using CInst::CInst;

    CString GetName() override { return "MAC"; }
    CString GetDescription() override { return "The physical addresses of the network adapters"; }
    CString R2L_GetString(int /*id*/, short /*index*/) override { return m_text; }
    void L2R_TriggerId(int id, short index) override;

private:
    CString m_text;
};

// The adapters' addresses as CInstMAC gives them.
CString GetAdapterAddresses();

class CInstQuitExe : public CInst {
public:
    static constexpr short kTypeId = 558;
    using CInst::CInst;

    CString GetName() override { return "Quit Exe"; }
    CString GetDescription() override { return "Quits the application"; }
    void L2R_TriggerId(int id, short index) override;
};

class CInstLowLevel : public CInst {
public:
    static constexpr short kTypeId = 405;
    using CInst::CInst;

    CString GetName() override { return "Low Level"; }
    CString GetDescription() override { return "A component without pins"; }
};
