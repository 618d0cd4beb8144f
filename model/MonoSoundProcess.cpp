/*
 * Owns the sound data block and keeps two borrowed registries beside it: the attached code objects
 * and the listeners told when the process goes. Variables get their data set up in the block
 * through InitVariable. Teardown runs through DetachAll, which the destructor also calls, so
 * whatever is still registered then is released.
 */
#include "model/MonoSoundProcess.h"

#include "asm/DataBlockLayout.h"
#include "model/ModelEngine.h"

#include <algorithm>
#include <cstring>

CMonoSoundProcess::CMonoSoundProcess(IModelEngine* engine, int size) : m_engine(engine)
{
    // Raising size to ComponentData keeps the fixed lanes written below inside the block; if
    // allocation fails, the object still exists but no lane is set.
    if (!m_data.Allocate(std::max(size, DataBlock::ComponentData)))
        return;
    BYTE* block = m_data.GetBuffer();
    std::memset(block + DataBlock::ChannelGate, 0, 16);
    std::memset(block + DataBlock::ChannelTrigger, 0, 16);
    std::memset(block + DataBlock::ChannelGlobalId, 0xFF, 16);
}

CMonoSoundProcess::~CMonoSoundProcess()
{
    DetachAll();
}

void CMonoSoundProcess::AttachCode(CAsmCode* code)
{
    m_attachedCode.Insert(code);
}

void CMonoSoundProcess::DetachCode(CAsmCode* code)
{
    m_attachedCode.Erase(code);
}

void CMonoSoundProcess::InitVariable(int runtimeId, CVar& variable)
{
    variable.InitData(runtimeId, m_data);
}

bool CMonoSoundProcess::HasCode(const CAsmCode* code) const
{
    return m_attachedCode.Contains(code);
}

void CMonoSoundProcess::AddRemoveListener(IRemoveListener<CMonoSoundProcess>* listener)
{
    // A listener registered twice is kept once, so one OnRemove reaches it and one removal
    // suffices.
    if (std::find(m_removeListeners.begin(), m_removeListeners.end(), listener) == m_removeListeners.end())
        m_removeListeners.push_back(listener);
}

void CMonoSoundProcess::RemoveRemoveListener(IRemoveListener<CMonoSoundProcess>* listener)
{
    m_removeListeners.erase(std::remove(m_removeListeners.begin(), m_removeListeners.end(), listener),
                            m_removeListeners.end());
}

void CMonoSoundProcess::DetachAll()
{
    // Taken out first: a listener may register again while it is told.
    std::vector<IRemoveListener<CMonoSoundProcess>*> listeners;
    listeners.swap(m_removeListeners);
    // Without an engine the listeners are told as well. They hear of it before the code is
    // detached.
    if (!m_engine || !m_engine->IsClosing())
        for (IRemoveListener<CMonoSoundProcess>* listener : listeners)
            listener->OnRemove(this);
    for (CAsmCode* attached : m_attachedCode.TakeAll())
        attached->DetachProcess(this);
}
