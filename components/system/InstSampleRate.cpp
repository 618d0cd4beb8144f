/*
 * Publishes the engine's sample rate to the schematic and lets the schematic request another.
 * CInstSampleRate listens to its engine, copies the rate into one value shared by the process and
 * fires; pulls return that shared value. CInstSetSampleRate stores nothing: it passes the request
 * to the synth and fires only to report a rate that differs from the one asked for.
 */
#include "components/system/InstSampleRate.h"

#include "engine/Synth.h"
#include "model/ComponentFactory.h"
#include "model/InstRemoval.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"

#include <algorithm>

namespace {
float g_sharedRate = CInstSampleRate::kInitialRate; // every engine's instances; no lock
constexpr short kRateInput = 0;
constexpr short kSetInput = 1;
} // namespace

CInstSampleRate::CInstSampleRate(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y), ISampleRateListener(engine)
{
    Listen();
    RegisterWithParent();
}

CInstSampleRate::~CInstSampleRate()
{
    Unregister();
    UnregisterFromParent();
}

float CInstSampleRate::SharedRate()
{
    return g_sharedRate;
}

void CInstSampleRate::ResetSharedRate()
{
    g_sharedRate = kInitialRate;
}

void CInstSampleRate::Listen()
{
    // Registering before the read leaves no gap in which a change could go unnoticed.
    Register();
    OnSampleRateChanged();
}

// Out of the schematic the component stops listening; put back, it reads
// the rate again at once.
void CInstSampleRate::DetachLinks()
{
    DetachLinksThenRemove(*this);
}

void CInstSampleRate::AttachLinks()
{
    AttachLinksThenInsert(*this);
}

void CInstSampleRate::OnRemoved()
{
    Unregister();
}

void CInstSampleRate::OnInserted()
{
    Listen();
}

float CInstSampleRate::R2L_GetFloat(int /*id*/, short /*index*/)
{
    return g_sharedRate;
}

void CInstSampleRate::OnSampleRateChanged()
{
    CSynth* synth = SynthOf(GetEngine());
    // Without a synth the shared rate keeps its last value and nothing fires.
    if (!synth)
        return;
    g_sharedRate = synth->GetSampleRate();
    if (CConnectorOut* output = GetOutput(0))
        output->Trigger(NewTriggerId());
}

CInstSetSampleRate::CInstSetSampleRate(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{}

void CInstSetSampleRate::L2R_TriggerId(int id, short index)
{
    CSynth* synth = SynthOf(GetEngine());
    if (index != kSetInput || !synth)
        return;
    CConnectorIn* input = GetInput(kRateInput);
    // An unavailable input counts as 0, which is then raised to kLowestRate like any other low
    // request.
    const int rate = input ? input->GetInt(id) : 0;
    // Compared before limiting, so a request for the running rate ends here without touching the
    // synth or firing.
    if (static_cast<float>(rate) == synth->GetSampleRate())
        return;
    const int limited = std::clamp(rate, kLowestRate, kHighestRate);
    const bool set = synth->SetSampleRate(static_cast<float>(limited), false);
    // A request for 500 sets 1000 and fires even if the synth accepts it, because limited differs
    // from rate. A request for 48000 fires only when refused.
    if (!set || limited != rate)
        if (CConnectorOut* output = GetOutput(0))
            output->Trigger(id);
}

REGISTER_COMPONENT_CLASS(CInstSampleRate, CreateComponentOf<CInstSampleRate>);
REGISTER_COMPONENT_CLASS(CInstSetSampleRate, CreateComponentOf<CInstSetSampleRate>);
