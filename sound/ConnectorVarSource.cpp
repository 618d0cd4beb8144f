/*
 * Pull copies arrays into vectors of its own but only borrows a memory block, registering as its
 * referrer so that OnMemBlockReleased can clear the pointer. After a pull at most one of the three
 * kept values is set, and the getters answer from these alone, ignoring the run-time id.
 */
#include "sound/ConnectorVarSource.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorTypeId.h"
#include "sound/EngineMutex.h"

CConnectorVarSource::~CConnectorVarSource()
{
    CEngineLock lock;
    // Without this the block would keep a referrer that no longer exists.
    KeepBlock(nullptr);
}

void CConnectorVarSource::Pull(int runtimeId)
{
    CEngineLock lock;
    m_floats.reset();
    m_ints.reset();
    switch (m_input->GetType()) {
    case ctFloatArray:
        if (const FloatArray* values = m_input->GetFloatArray(runtimeId))
            m_floats.emplace(values->begin(), values->end());
        break;
    case ctIntArray:
        if (const IntArray* values = m_input->GetIntArray(runtimeId))
            m_ints.emplace(values->begin(), values->end());
        break;
    // Returns at once, because the KeepBlock(nullptr) below would drop the block just taken.
    case ctMem: KeepBlock(m_input->GetMem(runtimeId)); return;
    default: break;
    }
    KeepBlock(nullptr);
}

void CConnectorVarSource::KeepBlock(CMemBlock* block)
{
    // Pulling the same block again leaves its one registration untouched.
    if (block == m_block)
        return;
    if (m_block)
        m_block->RemoveReferrer(this);
    m_block = block;
    if (m_block)
        m_block->AddReferrer(this);
}

int CConnectorVarSource::GetType() const
{
    return m_input->GetType();
}

// An empty array still answers, with a span of length 0; the span views m_floats, so the next Pull
// invalidates it.
std::optional<std::span<const float>> CConnectorVarSource::GetFloatArray(int)
{
    if (!m_floats)
        return std::nullopt;
    return std::span<const float>(*m_floats);
}

std::optional<std::span<const int>> CConnectorVarSource::GetIntArray(int)
{
    if (!m_ints)
        return std::nullopt;
    return std::span<const int>(*m_ints);
}

std::optional<VarMemBlock> CConnectorVarSource::GetMem(int)
{
    if (!m_block || !m_block->GetData())
        return std::nullopt;
    VarMemBlock described;
    described.data = m_block->GetData();
    described.byteSize = static_cast<DWORD>(m_block->GetSize());
    described.channelCount = static_cast<DWORD>(m_block->GetChannels());
    return described;
}

std::optional<std::vector<std::optional<VarMemBlock>>> CConnectorVarSource::GetMemArray(int)
{
    return std::nullopt;
}

void CConnectorVarSource::OnMemBlockReleased(CMemBlock* block)
{
    CEngineLock lock;
    // The block has already let go of its referrers.
    if (block == m_block)
        m_block = nullptr;
}
