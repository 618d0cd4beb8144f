/*
 * Generates the stage of each voice and hands a poly sound process the data offsets and wait flag
 * it needs to follow that stage. The constructor takes the code template, a trigger reads the wait
 * flag, the offset walk fills in the record, and the init walk registers the envelope.
 */
#include "sound/InstStreamEnvelope.h"

#include "model/ConnectorIn.h"
#include "model/PolyInitInfo.h"
#include "model/RunTimeId.h"
#include "sound/streams/StreamComponentSupport.h"

// Example for one lane: stage 1 passes both compares (at least 0.5, at most 2.5), so 2 is added
// and it becomes 3. From then on the second compare fails and 3 stays. Where in0 is a true mask, 5
// minus the stage is added, so the result is 5 whatever the stage was.
const char* const CInstStreamEnvelope::kTemplateText =
    "float stage=1.0;float stageOn=0.5;float stageExecute=2.5;float two=2.0;float five=5.0;float fastRelease=0.0;"
    "movaps xmm1,fastRelease;movaps out1,xmm1;movaps xmm1,stage;movaps out0,xmm1;movaps xmm2,xmm1;"
    "movaps xmm3,xmm1;cmpps xmm2,stageOn,5;cmpps xmm3,stageExecute,2;andps xmm3,xmm2;andps xmm3,two;"
    "addps xmm1,xmm3;movaps xmm2,five;subps xmm2,xmm1;andps xmm2,in0;addps xmm1,xmm2;movaps stage,xmm1;";

CInstStreamEnvelope::CInstStreamEnvelope(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamBase(typeId, engine, parent, x, y)
{
    TakeCodeTemplate(*this, "CInstStreamEnvelope", [] { return CString(kTemplateText); });
    // Its stream input is a Boolean one, which does not queue it: loaded
    // from a file it would never read its wait flag, and its voices would
    // end at their release.
    QueueForInit();
}

CInstStreamEnvelope::~CInstStreamEnvelope()
{
    if (m_code)
        m_code->DetachAll();
}

void CInstStreamEnvelope::ReadWaitFlag(int id)
{
    if (CConnectorIn* input = GetInput(1))
        m_record.wait = input->GetBoolean(id);
}

void CInstStreamEnvelope::Initialise()
{
    CInstStreamBase::Initialise();
    ReadWaitFlag(NewTriggerId());
}

void CInstStreamEnvelope::L2R_TriggerId(int id, short index)
{
    if (index == 1)
        ReadWaitFlag(id);
}

void CInstStreamEnvelope::R2L_AllocateOffsets(int id, int& offset, short index)
{
    CInstStreamBase::R2L_AllocateOffsets(id, offset, index);
    if (!m_code)
        return;
    // The offsets are only known after the base walk has placed the variables, so they are read
    // after it.
    const CVar* stage = m_code->FindVariable("stage");
    if (!stage)
        return;
    m_record.stageOffset = static_cast<int>(stage->GetDataOffset());
    const CVar* fastRelease = m_code->FindVariable("fastRelease");
    m_record.fastReleaseOffset = fastRelease ? static_cast<int>(fastRelease->GetDataOffset()) : -1;
}

void CInstStreamEnvelope::R2L_InitSound(int id, CPolyInitInfo* info, short /*index*/)
{
    if (!UpdateIfChanged(id, m_initSoundId))
        return;
    if (CConnectorIn* input = GetInput(0))
        input->InitSound(id, info);
    // The input's walk comes first, and a null info still reaches it.
    if (info && info->AddEnvelope(this) && m_code)
        AddVariablesTo(*info);
}
