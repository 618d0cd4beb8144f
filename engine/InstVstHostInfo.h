#pragma once

// CInstVstHostInfo (1117): the host's vendor (output 0), product (1) and
// vendor version (2), once a plug-in instance of the process has reported
// its host; while no host is known (in the editor) the outputs give inputs
// 0 to 2, and a trigger at an input passes to the output of the same number. Every
// component hears when the host becomes known: its three outputs trigger.

#include "engine/HostInformation.h"
#include "model/Inst.h"

class CInstVstHostInfo : public CInst, public IHostInformationListener {
public:
    static constexpr short kTypeId = 1117;
    CInstVstHostInfo(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstVstHostInfo() override;

    CString GetName() override { return "Host Info"; }
    CString GetDescription() override { return "The host's vendor, product and version"; }
    void DetachLinks() override;
    void AttachLinks() override;
    void OnRemoved() override;
    void OnInserted() override;
    int R2L_GetInt(int id, short index) override;
    CString R2L_GetString(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

    void OnHostInformation() override;
};
