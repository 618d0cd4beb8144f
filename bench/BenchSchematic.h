#pragma once

// What the benchmarks that render schematics share: an audio output that
// runs the routine and copies nothing, and a link from an output to an input.

#include "model/ConnectorIn.h"
#include "model/ConnectorTypeId.h"
#include "model/Inst.h"
#include "model/InstCustom.h"
#include "model/Link.h"
#include "model/ModuleContents.h"
#include "sound/AudioOutputProcessing.h"
#include "sound/MonoSoundProcess.h"

#include <memory>

namespace bench {

class CBenchOutput : public CInst, public IAudioOutputProcessing {
public:
    explicit CBenchOutput(CInstCustom* parent) : CInst(966, nullptr, parent, 0, 0)
    {
        AddInput(std::make_unique<CConnectorIn>(this, 0, 0, 0))->SetType(ctMono);
    }
    CInst* GetComponent() override { return this; }
    bool L2R_StreamIsActive(int, short) override { return true; }
    void CopyOutputs(int, int) override {}
};

inline void Connect(CInstCustom* module, CInst* from, int output, CInst* to, int input)
{
    auto* link = new CLink(module);
    link->SetFrom(from->GetOutput(output));
    link->SetTo(to->GetInput(input));
    module->GetContents().AddLink(link);
}

} // namespace bench
