#pragma once

// CInstVSTDelayCompensation (453): the plug-in's latency to the host, in
// samples, from input 0. A trigger stores it and, in a plug-in, reports it
// to the host at once; the plug-in also asks for it when it loads.

#include "model/Inst.h"

class CInstVSTDelayCompensation : public CInst {
public:
    static constexpr short kTypeId = 453;
    CInstVSTDelayCompensation(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "Delay Compensation"; }
    CString GetDescription() override { return "Tells the host the plug-in's latency in samples"; }
    void L2R_TriggerId(int id, short index) override;
    // The latency stored, or input 0's value when none was stored yet.
    int GetLatency();

private:
    int m_latency = 0;
    bool m_hasValue = false;
};
