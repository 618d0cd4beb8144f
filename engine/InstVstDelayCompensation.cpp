#include "engine/InstVstDelayCompensation.h"

#include "engine/RunMode.h"
#include "engine/Synth.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"

CInstVSTDelayCompensation::CInstVSTDelayCompensation(short typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(typeId, synth, parent, x, y)
{}

void CInstVSTDelayCompensation::L2R_TriggerId(int id, short index)
{
    if (index != 0)
        return;
    m_latency = GetInput(0)->GetInt(id);
    m_hasValue = true;
    if (CSynth* synth = GetSynth(); synth && IsPluginRunMode())
        synth->SetInitialDelay(m_latency);
}

int CInstVSTDelayCompensation::GetLatency()
{
    if (!m_hasValue)
        m_latency = GetInput(0)->GetInt(NewTriggerId());
    return m_latency;
}

REGISTER_COMPONENT_CLASS(CInstVSTDelayCompensation, CreateComponentOf<CInstVSTDelayCompensation>);
