/*
 * Feeds the code variable "mem" from the memory blocks on the owner's input 0. Pull copies the
 * input's block pointers into m_blocks through Track, which keeps the registrations with the
 * blocks in step, and GetMem and GetMemArray answer from that list alone. Refresh and the release
 * callback change the list first and then have the code write "mem" again; until Attach has
 * supplied the code, they change only the list.
 */
#include "sound/MemVarSource.h"

#include "asm/AsmCode.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorTypeId.h"
#include "sound/EngineMutex.h"
#include "sound/InstStreamBase.h"

#include <algorithm>

CMemVarSource::CMemVarSource(CInstStreamBase& owner, int minimumBytes) : m_owner(owner), m_minimumBytes(minimumBytes) {}

CMemVarSource::~CMemVarSource()
{
    CEngineLock lock;
    if (m_code)
        if (CVar* variable = m_code->FindVariable("mem"))
            variable->SetConnector(nullptr);
    // Without this, a block that outlives the source would call back into a destroyed object.
    Track({});
}

void CMemVarSource::Attach(CAsmCode* code)
{
    m_code = code;
    if (m_code)
        if (CVar* variable = m_code->FindVariable("mem"))
            variable->SetConnector(this);
}

void CMemVarSource::Pull(int id)
{
    CEngineLock lock;
    CConnectorIn* input = m_owner.GetInput(0);
    if (!input) {
        Track({});
    } else if (input->GetType() == ctMemArray) {
        const MemArray* blocks = input->GetMemArray(id);
        Track(blocks ? *blocks : std::vector<CMemBlock*>{});
    } else {
        Track({input->GetMem(id)});
    }
}

void CMemVarSource::Refresh(int id)
{
    // Held across both steps, so no voice start comes between the new list and the rewritten
    // variable.
    CEngineLock lock;
    Pull(id);
    if (m_code)
        m_code->InitVariableData("mem", id);
}

int CMemVarSource::GetType() const
{
    CConnectorIn* input = m_owner.GetInput(0);
    return input ? input->GetType() : 0;
}

std::optional<VarMemBlock> CMemVarSource::Describe(const CMemBlock* block) const
{
    if (!block || !block->GetData())
        return std::nullopt;
    const int channels = std::min(block->GetChannels(), 2);
    const int frameBytes = channels == 2 ? 8 : 4;
    // The limit is at least 4, so the cast below never meets a negative size. With a minimum of 4,
    // a stereo block of 4 bytes is refused, because its frame takes 8.
    if (block->GetSize() < std::max(frameBytes, m_minimumBytes))
        return std::nullopt;
    VarMemBlock described;
    described.data = block->GetData();
    described.byteSize = static_cast<DWORD>(block->GetSize());
    described.channelCount = static_cast<DWORD>(channels);
    return described;
}

std::optional<VarMemBlock> CMemVarSource::GetMem(int)
{
    return Describe(m_blocks.empty() ? nullptr : m_blocks.front());
}

std::optional<std::vector<std::optional<VarMemBlock>>> CMemVarSource::GetMemArray(int)
{
    if (m_blocks.empty())
        return std::nullopt;
    std::vector<std::optional<VarMemBlock>> described;
    described.reserve(m_blocks.size());
    // A block the code cannot read counts as a place without a block.
    for (const CMemBlock* block : m_blocks)
        described.push_back(Describe(block));
    return described;
}

void CMemVarSource::Track(std::vector<CMemBlock*> blocks)
{
    for (CMemBlock* old : m_blocks)
        if (old && std::find(blocks.begin(), blocks.end(), old) == blocks.end())
            old->RemoveReferrer(this);
    for (CMemBlock* block : blocks)
        if (block)
            block->AddReferrer(this);
    m_blocks = std::move(blocks);
}

void CMemVarSource::OnMemBlockReleased(CMemBlock* block)
{
    CEngineLock lock;
    // The block has already let go of its referrers.
    std::replace(m_blocks.begin(), m_blocks.end(), block, static_cast<CMemBlock*>(nullptr));
    if (!m_code)
        return;
    // The place was nulled, not erased, so the other blocks keep their index in the array.
    m_code->InitVariableData("mem", m_owner.NewTriggerId());
}
