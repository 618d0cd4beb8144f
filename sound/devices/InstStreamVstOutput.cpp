/*
 * Delivers the graph's mono inputs to the host's output buffers. BuildCode finds where each
 * input's value lies in the process data, SetHostOutputs then pairs those places with the buffers
 * of the current render call, and CopyOutputs works through the resulting list for each position.
 * The list holds raw pointers to both sides, so it has to be planned again after every build and
 * for every set of host buffers.
 */
#include "sound/devices/InstStreamVstOutput.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorTypeId.h"
#include "model/MonoSoundProcess.h"
#include "sound/EngineMutex.h"
#include "sound/StreamEngine.h"

#include <algorithm>

CInstStreamVstOutput::CInstStreamVstOutput(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{
    if (IStreamEngine* engine = GetStreamEngine(GetEngine())) {
        CEngineLock lock;
        engine->SetVstOutput(this);
    }
}

CInstStreamVstOutput::~CInstStreamVstOutput()
{
    if (IStreamEngine* engine = GetStreamEngine(GetEngine())) {
        // Forgetting and releasing share one lock, so the engine cannot render through this
        // component between the two steps.
        CEngineLock lock;
        engine->ForgetVstOutput(this);
        Release();
    } else {
        Release();
    }
}

void CInstStreamVstOutput::DetachLinks()
{
    CInst::DetachLinks();
    if (IStreamEngine* engine = GetStreamEngine(GetEngine())) {
        CEngineLock lock;
        engine->ForgetVstOutput(this);
    }
}

void CInstStreamVstOutput::AttachLinks()
{
    // The engine learns of the output before the links are attached; the lock covers only the
    // registration.
    if (IStreamEngine* engine = GetStreamEngine(GetEngine())) {
        CEngineLock lock;
        engine->SetVstOutput(this);
    }
    CInst::AttachLinks();
}

CConnectorIn* CInstStreamVstOutput::AddInputChannel()
{
    if (!GetEngine())
        return nullptr;
    CConnectorIn* input = AddInput(std::make_unique<CConnectorIn>(this, GetInputCount(), 0, 0));
    input->SetType(ctMono);
    return input;
}

void CInstStreamVstOutput::BuildCode(int generation)
{
    IAudioOutputProcessing::BuildCode(generation);
    CMonoSoundProcess* process = GetSoundProcess();
    if (!process)
        return;
    const CSoundProcessData& data = process->GetData();
    // Inputs without a usable offset stay null, which PlanCopies takes as nothing to copy.
    m_lanePointers.assign(static_cast<std::size_t>(GetInputCount()), nullptr);
    for (int i = 0; i < GetInputCount(); ++i) {
        const int offset = GetInput(i)->GetOffset(generation);
        if (offset >= 0 && data.Contains(static_cast<DWORD>(offset), 4))
            m_lanePointers[static_cast<std::size_t>(i)] = reinterpret_cast<const float*>(data.GetBuffer() + offset);
    }
    // The host buffers belonged to the last render call; the next one
    // brings its own and plans the copies.
    m_hostOutputs = nullptr;
    // The old copies point into the previous process data and must not outlive it.
    m_copies.clear();
    // Room for a copy per channel, so that planning them in a block allocates nothing.
    m_copies.reserve(m_lanePointers.size());
}

// Call it for each render call, after BuildCode; null outputs leave the plan empty, so nothing is
// copied.
void CInstStreamVstOutput::SetHostOutputs(float** outputs, bool replace)
{
    m_hostOutputs = outputs;
    m_replace = replace ? 1 : 0;
    PlanCopies();
}

void CInstStreamVstOutput::PlanCopies()
{
    m_copies.clear();
    if (!m_hostOutputs)
        return;
    // The host's array must have an entry for every input, though entries may be null. If input 1
    // of three has no lane, only channels 0 and 2 are planned.
    for (std::size_t i = 0; i < m_lanePointers.size(); ++i)
        if (m_lanePointers[i] && m_hostOutputs[i])
            m_copies.push_back({static_cast<int>(i), m_lanePointers[i], m_hostOutputs[i]});
}

void CInstStreamVstOutput::CopyOutputs(int position, int channels)
{
    CopyLanes(m_copies, m_replace != 0, position, channels);
}

const std::vector<IAudioOutputProcessing::OutputCopy>* CInstStreamVstOutput::GetOutputCopies(bool& replace)
{
    replace = m_replace != 0;
    // The caller gets the member itself, not a copy, so its contents change with the next plan or
    // build.
    return &m_copies;
}

void CInstStreamVstOutput::L2R_ReLink(int id, short /*index*/)
{
    if (!GetEngine())
        return;
    IStreamEngine* engine = GetStreamEngine(GetEngine());
    RelinkOnce(id, engine && engine->IsChangeInProgress());
}

void CInstStreamVstOutput::L2R_UpdateStreamType(int /*id*/, short index)
{
    // An index without an input is ignored.
    if (CConnectorIn* input = GetInput(index))
        input->SetInOutType(NewTriggerId(), ctMono);
}
