#pragma once

// CInstStreamVstOutput (type 332): the plug-in's audio output. The engine
// compiles the mono sound process from its inputs (IAudioOutputProcessing),
// and after each sample it copies lane 0 of every input into the host's
// output buffers, replacing or adding as the host asked.

#include "model/Inst.h"
#include "sound/AudioOutputProcessing.h"

#include <vector>

class CInstStreamVstOutput : public CInst, public IAudioOutputProcessing {
public:
    static constexpr short kTypeId = 332;

    CInstStreamVstOutput(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstStreamVstOutput() override;

    using IAudioOutputProcessing::GetSoundProcess;
    CString GetName() override { return "VST Output"; }
    CString GetDescription() override { return "Audio to the plug-in's host outputs"; }
    void DetachLinks() override;
    void AttachLinks() override;
    void L2R_ReLink(int id, short index) override;
    void L2R_UpdateStreamType(int id, short index) override;
    bool L2R_StreamIsActive(int /*id*/, short /*index*/) override { return true; }

    CInst* GetComponent() override { return this; }
    void BuildCode(int generation) override;
    void CopyOutputs(int position, int channels) override;
    const std::vector<OutputCopy>* GetOutputCopies(bool& replace) override;

    // A new Mono input, or null without an engine.
    CConnectorIn* AddInputChannel();
    // Written by the engine before every render call; the buffers hold for that call.
    void SetHostOutputs(float** outputs, bool replace);

private:
    // The copies are planned whenever the lanes or the host buffers change,
    // so that the copy after each sample does nothing else.
    void PlanCopies();

    std::vector<const float*> m_lanePointers; // lane 0 of each input's value in the data block
    std::vector<OutputCopy> m_copies;         // the channels with a lane and a host buffer, in order
    BYTE m_replace = 1;
    float** m_hostOutputs = nullptr;
};
