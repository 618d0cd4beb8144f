/*
 * Stores the latency read from input 0 on a trigger and passes it to the engine in a plug-in run
 * mode.
 */
#include "engine/InstVstDelayCompensation.h"

#include "model/RunMode.h"
#include "engine/Synth.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"

CInstVSTDelayCompensation::CInstVSTDelayCompensation(short typeId, IModelEngine* engine, CInstCustom* parent, int x,
                                                     int y)
    : CInst(typeId, engine, parent, x, y)
{}

void CInstVSTDelayCompensation::L2R_TriggerId(int id, short index)
{
    if (index != 0)
        return;
    m_latency = GetInput(0)->GetInt(id);
    m_hasValue = true;
    if (CSynth* synth = SynthOf(GetEngine()); synth && IsPluginRunMode())
        synth->SetInitialDelay(m_latency);
}

int CInstVSTDelayCompensation::GetLatency()
{
    // Until the first trigger every call reads the input anew, as m_hasValue stays false here;
    // afterwards the stored value is returned.
    if (!m_hasValue)
        m_latency = GetInput(0)->GetInt(NewTriggerId());
    return m_latency;
}

REGISTER_COMPONENT_CLASS(CInstVSTDelayCompensation, CreateComponentOf<CInstVSTDelayCompensation>);
