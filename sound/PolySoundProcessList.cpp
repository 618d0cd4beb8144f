/*
 * Hands out voice channels from a set of active processes and moves processes between that set and
 * a pool. Rebuild takes over the compiled code's variables, envelopes and group memories and
 * prepares the template; StartVoice then fills a free channel or acquires a process, and
 * RemoveIdleProcesses collects finished voices and returns empty processes to the pool. Whenever
 * the active set changes, RefreshBlockTable must follow, because generated code finds the blocks
 * only through that table. MakeRoom does the allocating and deleting ahead of time, so that the
 * steps run for each audio block can avoid it.
 */
#include "sound/PolySoundProcessList.h"

#include "asm/DataBlockLayout.h"
#include "asm/Var.h"
#include "model/ConnectorOut.h"
#include "model/PolyInitInfo.h"
#include "sound/EngineMutex.h"
#include "sound/GeneratedCode.h"
#include "sound/InstStreamEnvelope.h"
#include "sound/VoiceGroupMemory.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr BYTE kFirstDoubleGroup = 1;  // bytes 0-15 of a 32-byte double value
constexpr BYTE kSecondDoubleGroup = 2; // bytes 16-31

bool IsDoubleKind(const CVar& variable)
{
    return variable.GetKind() == CVar::KindDouble || variable.GetKind() == CVar::KindDoubleArray;
}

} // namespace

CPolySoundProcessList::~CPolySoundProcessList()
{
    Clear();
    DetachFromCode();
}

void CPolySoundProcessList::Clear()
{
    // Taken out first: a voice source told of its finished voices may start
    // new ones, which must not land in processes being deleted.
    std::vector<std::unique_ptr<CPolySoundProcess>> active;
    std::vector<std::unique_ptr<CPolySoundProcess>> pool;
    active.swap(m_active);
    pool.swap(m_pool);
    // With the active list now empty this sets the count to 0, so the table no longer offers the
    // blocks by the time they are deleted below.
    RefreshBlockTable();
    active.clear();
    pool.clear();
}

void CPolySoundProcessList::DetachFromCode()
{
    for (CAsmCode* code : m_attachedCode)
        code->DetachProcessList(this);
    m_attachedCode.clear();
}

void CPolySoundProcessList::Rebuild(int count, const CPolyInitInfo& info, int dataSize)
{
    // Must come first: it says goodbye to the code objects of the previous build, whose set is
    // refilled below.
    DetachFromCode();
    m_variables.clear();
    for (CVar* variable : info.variables) {
        if (!variable || !variable->GetOwner())
            continue;
        m_variables.push_back(variable);
        // The set holds each code object once however many variables it owns, so the loop further
        // down attaches the list to it a single time.
        m_attachedCode.insert(variable->GetOwner());
    }
    m_envelopes.clear();
    for (CInstStreamEnvelope* envelope : info.envelopes) {
        const EnvelopeRecord* record = envelope ? envelope->GetEnvelopeRecord() : nullptr;
        if (!record)
            continue;
        m_envelopes.push_back({envelope->GetCode(), record});
        m_attachedCode.insert(envelope->GetCode());
    }
    m_groupMemories.clear();
    for (IVoiceGroupMemory* memory : info.groupMemories) {
        if (CAsmCode* code = memory ? memory->GetVoiceGroupCode() : nullptr) {
            m_groupMemories.push_back({code, memory});
            m_attachedCode.insert(code);
        }
    }
    for (CAsmCode* code : m_attachedCode)
        code->AttachProcessList(this);
    RefreshEnvelopeRecords();

    // Without a data size only the bookkeeping above is renewed; the template, the pool and the
    // active processes stay as they are.
    if (dataSize <= 0 || !m_template.Allocate(dataSize))
        return;
    // A lane without a voice carries no global id.
    std::memset(m_template.GetBuffer() + DataBlock::ChannelGlobalId, 0xFF, 16);
    for (CConnectorOut* output : info.valueOutputs) {
        const CStreamValueSlot* slot = output ? output->GetStreamValueSlot() : nullptr;
        // The output's whole 16-byte group must fit: with a data size of 4096 the last offset
        // accepted is 4080.
        if (slot && slot->polyOffset >= DataBlock::ComponentData && slot->polyOffset <= dataSize - 16)
            output->WriteStreamValue(m_template.GetBuffer(), true);
    }
    // Needs the template's new size, from which the number of groups follows.
    MapLaneWidths();
    m_scratch.Allocate(dataSize);
    for (int i = 0; i < count; ++i) {
        auto process = std::make_unique<CPolySoundProcess>(*this, m_template);
        if (process->GetData().GetBuffer())
            m_pool.push_back(std::move(process));
    }
    MakeRoom();
}

// The processes walk this flat list of records, so it has to be rebuilt after every change to
// m_envelopes; otherwise they would follow the record of an envelope that has gone.
void CPolySoundProcessList::RefreshEnvelopeRecords()
{
    m_envelopeRecords.clear();
    for (const Envelope& envelope : m_envelopes)
        m_envelopeRecords.push_back(envelope.record);
}

void CPolySoundProcessList::MapLaneWidths()
{
    m_doubleGroups.assign(static_cast<std::size_t>(m_template.GetSize() / 16), 0);
    for (const CVar* variable : m_variables) {
        if (!IsDoubleKind(*variable))
            continue;
        const DWORD start = variable->GetDataOffset();
        const DWORD end = start + variable->GetByteSize();
        // Each element is 32 bytes, four lanes of 8. A double at offset 64 marks group 4 as first
        // and group 5 as second; an array of three there marks groups 4 to 9. An element that is
        // misaligned or runs past the map ends the marking for its variable.
        for (DWORD element = start; element + 32 <= end; element += 32) {
            const std::size_t group = element / 16;
            if (element % 16 != 0 || group + 1 >= m_doubleGroups.size())
                break;
            m_doubleGroups[group] = kFirstDoubleGroup;
            m_doubleGroups[group + 1] = kSecondDoubleGroup;
        }
    }
}

// ---- Processes ---------------------------------------------------------------------------

CPolySoundProcess* CPolySoundProcessList::AcquireProcess()
{
    if (!m_template.GetBuffer())
        return nullptr;
    std::unique_ptr<CPolySoundProcess> process;
    // Takes from the back until a process fits; one that does not is deleted at the end of its
    // pass.
    while (!m_pool.empty() && !process) {
        std::unique_ptr<CPolySoundProcess> pooled = std::move(m_pool.back());
        m_pool.pop_back();
        // One of another size comes from an earlier compile and goes.
        if (pooled->GetData().GetSize() == m_template.GetSize()) {
            pooled->Reset(m_template);
            process = std::move(pooled);
        }
    }
    if (!process) {
        process = std::make_unique<CPolySoundProcess>(*this, m_template);
        if (!process->GetData().GetBuffer())
            return nullptr;
    }
    int index = 0;
    auto taken = [this](int i) {
        return std::any_of(m_active.begin(), m_active.end(), [i](const auto& p) { return p->GetIndex() == i; });
    };
    // Finds the smallest unused index: with 0 and 2 active the new process gets 1. It must run
    // before the process joins m_active, or its own old index would count as taken.
    while (taken(index))
        ++index;
    process->SetIndex(index);
    m_active.push_back(std::move(process));
    RefreshBlockTable();
    // The pointer stays valid when the vector grows, since only the owning pointers move. It lasts
    // until the process is deleted.
    return m_active.back().get();
}

void CPolySoundProcessList::RefreshBlockTable()
{
    const std::size_t count = std::min<std::size_t>(m_active.size(), CPolyBlockTable::kCapacity);
    for (std::size_t k = 0; k < count; ++k)
        m_table.blocks[k] = m_active[k]->GetData().GetBuffer();
    // Entries past the count keep their old addresses, so a reader must stop at the count.
    m_table.count = static_cast<DWORD>(count);
}

std::pair<CPolySoundProcess*, int> CPolySoundProcessList::FindFreeChannel()
{
    // Searching in order fills the earlier processes first, which lets the later ones run empty
    // and go back to the pool.
    for (const auto& process : m_active)
        if (const int channel = process->FindFreeChannel(); channel >= 0)
            return {process.get(), channel};
    return {nullptr, -1};
}

std::pair<CPolySoundProcess*, int> CPolySoundProcessList::FindVoice(DWORD voiceId)
{
    for (const auto& process : m_active)
        if (const int channel = process->FindChannelByVoiceId(voiceId); channel >= 0)
            return {process.get(), channel};
    return {nullptr, -1};
}

// Both paths keep one order: parameters, then variables, then the initialisation routine, then the
// group memories. The routine thus runs on a block that already holds the voice's values, and the
// memories are told last, when the block is ready.
bool CPolySoundProcessList::StartVoice(DWORD voiceId, int note, int velocity, int tag, IVoices* owner,
                                       const BYTE* initRoutine, DWORD initSize, int runtimeId)
{
    if (auto [process, channel] = FindFreeChannel(); process) {
        process->StartVoice(channel, voiceId, note, velocity, tag, owner);
        // Other voices may be sounding in this process, so only this channel's lane of each
        // variable is initialised.
        for (CVar* variable : m_variables)
            variable->InitLane(runtimeId, process->GetData(), channel);
        InitialiseOneVoice(*process, channel, initRoutine, initSize);
        for (const GroupMemory& group : m_groupMemories)
            group.memory->OnVoiceStarted(*process, channel);
        return true;
    }
    CPolySoundProcess* process = AcquireProcess();
    if (!process)
        return false;
    process->StartVoice(0, voiceId, note, velocity, tag, owner);
    // The three channels without a voice get their parameter lanes too, including their channel
    // numbers, but their gates stay off and they remain free.
    for (int channel = 1; channel < CPolySoundProcess::kChannels; ++channel)
        process->WriteVoiceParameters(channel);
    for (CVar* variable : m_variables)
        variable->InitData(runtimeId, process->GetData());
    // No other voice sounds in a newly acquired process, so the routine can run directly on the
    // block, without the scratch copy.
    if (initRoutine)
        RunGeneratedCodeGuarded(initRoutine, initSize, 0, process->GetData().GetBuffer());
    for (const GroupMemory& group : m_groupMemories)
        group.memory->OnVoiceGroupStarted(*process);
    return true;
}

void CPolySoundProcessList::InitialiseOneVoice(CPolySoundProcess& process, int channel, const BYTE* initRoutine,
                                               DWORD initSize)
{
    CSoundProcessData& data = process.GetData();
    if (!initRoutine || !data.GetBuffer())
        return;
    // The scratch block is made with the template; only a process of an
    // earlier compile can differ in size.
    if (m_scratch.GetSize() != data.GetSize() && !m_scratch.Allocate(data.GetSize()))
        return;
    // The routine works on all four lanes, and running it on the block itself would restart the
    // neighbouring voices. The copy is made after the parameters and variables are written, so the
    // routine sees the new voice's values.
    std::memcpy(m_scratch.GetBuffer(), data.GetBuffer(), static_cast<std::size_t>(data.GetSize()));
    RunGeneratedCodeGuarded(initRoutine, initSize, 0, m_scratch.GetBuffer());
    TakeLanesFromScratch(data, channel);
}

void CPolySoundProcessList::TakeLanesFromScratch(CSoundProcessData& data, int channel)
{
    BYTE* block = data.GetBuffer();
    const BYTE* scratch = m_scratch.GetBuffer();
    // The map describes the template's layout, so it is used only if the block has the same number
    // of groups; otherwise every group is taken as 4-byte lanes.
    const bool mapped = m_doubleGroups.size() == static_cast<std::size_t>(data.GetSize() / 16);
    for (int offset = 0; offset + 16 <= data.GetSize(); offset += 16) {
        const BYTE kind = mapped ? m_doubleGroups[static_cast<std::size_t>(offset / 16)] : 0;
        if (kind == kSecondDoubleGroup)
            continue;
        // A double value holds its four 8-byte lanes in 32 bytes.
        const int width = kind == kFirstDoubleGroup ? 8 : 4;
        // For channel 2, a 4-byte group at offset 96 gives bytes 104 to 107, while a double at
        // offset 64 gives bytes 80 to 87. Those lie in the double's second group, which is why
        // that group is skipped above.
        const int lane = offset + width * channel;
        std::memcpy(block + lane, scratch + lane, static_cast<std::size_t>(width));
    }
}

bool CPolySoundProcessList::RemoveIdleProcesses()
{
    bool removed = false;
    bool freed = false;
    // By index: a voice source told of a finished voice may start another.
    for (std::size_t i = 0; i < m_active.size();) {
        if (m_active[i]->CollectFinishedVoices())
            freed = true;
        // Checked only after the collection, since an owner told of a finished voice may have put
        // a new one into this very process, which then stays active.
        if (!m_active[i]->IsIdle()) {
            ++i;
            continue;
        }
        std::unique_ptr<CPolySoundProcess> idle = std::move(m_active[i]);
        // The index is not advanced after the erase, because the next process has moved into this
        // place. The order of the others is kept.
        m_active.erase(m_active.begin() + static_cast<std::ptrdiff_t>(i));
        removed = true;
        m_pool.push_back(std::move(idle));
    }
    if (removed)
        RefreshBlockTable();
    // This reports freed voices, not removed processes: one voice of four can finish while its
    // process stays active.
    return freed;
}

void CPolySoundProcessList::MakeRoom()
{
    // Those of an earlier compile's size would only be deleted when taken.
    std::erase_if(m_pool, [this](const auto& process) { return process->GetData().GetSize() != m_template.GetSize(); });
    while (m_pool.size() > kPoolLimit)
        m_pool.pop_back();
    for (std::size_t spare = m_pool.size(); m_template.GetBuffer() && spare < kSpareProcesses; ++spare) {
        auto process = std::make_unique<CPolySoundProcess>(*this, m_template);
        if (!process->GetData().GetBuffer())
            break;
        m_pool.push_back(std::move(process));
    }
    // Both lists get room for the full number because any process may end up in either. With 2
    // pooled and 5 active, each reserves 2 + 5 + 2 = 9.
    const std::size_t room = m_pool.size() + m_active.size() + kSpareProcesses;
    m_pool.reserve(room);
    m_active.reserve(room);
}

void CPolySoundProcessList::ForceReleaseStages()
{
    for (const auto& process : m_active)
        process->ForceReleaseStages();
}

void CPolySoundProcessList::SetDataValue(int offset, float value)
{
    const float lanes[4] = {value, value, value, value};
    auto write = [&](CSoundProcessData& data) {
        // The sign is tested before the cast, which would turn -16 into a huge unsigned offset.
        if (offset >= 0 && data.Contains(static_cast<DWORD>(offset), sizeof lanes))
            std::memcpy(data.GetBuffer() + offset, lanes, sizeof lanes);
    };
    for (const auto& process : m_active)
        write(process->GetData());
    // The template is written so that processes acquired later start with the value. Pooled blocks
    // can be left alone, since AcquireProcess refills them from the template.
    write(m_template);
}

void CPolySoundProcessList::InitVariable(int runtimeId, CVar& variable)
{
    // Pooled processes need no call here; StartVoice initialises all variables when it acquires
    // one.
    for (const auto& process : m_active)
        variable.InitData(runtimeId, process->GetData());
}

void CPolySoundProcessList::DetachCode(CAsmCode* code)
{
    // A component's code goes away, maybe on another thread than the audio
    // thread that reads the envelope records after every block.
    CEngineLock lock;
    m_attachedCode.erase(code);
    std::erase_if(m_variables, [code](const CVar* variable) { return variable->GetOwner() == code; });
    std::erase_if(m_envelopes, [code](const Envelope& envelope) { return envelope.code == code; });
    std::erase_if(m_groupMemories, [code](const GroupMemory& group) { return group.code == code; });
    // Done under the same lock as the erasing, so the audio thread does not meet a record whose
    // envelope has just been forgotten.
    RefreshEnvelopeRecords();
}

// ---- Dump ------------------------------------------------------------------------------

CString CPolySoundProcessList::GetDumpText() const
{
    if (m_active.empty())
        return "No Sound Processes";
    CString text;
    text.Format("Sound Processes = %u\r\n", static_cast<unsigned>(m_active.size()));
    CString piece;
    for (std::size_t p = 0; p < m_active.size(); ++p) {
        const CPolySoundProcess& process = *m_active[p];
        int notes = 0;
        // Released voices are counted as notes as well. Below, such a voice shows as note=Off with
        // channel=Used.
        for (int c = 0; c < CPolySoundProcess::kChannels; ++c)
            notes += process.GetChannel(c).free ? 0 : 1;
        piece.Format("\r\n***** Process %d : Notes = %d ****\r\n\r\n", static_cast<int>(p) + 1, notes);
        text += piece;
        for (int c = 0; c < CPolySoundProcess::kChannels; ++c) {
            const CPolyChannel& channel = process.GetChannel(c);
            // The heading numbers processes by their place in the list, but chanId uses the index:
            // a process listed first with index 2 shows 8 to 11.
            piece.Format("Channel %d pitch=%d velocity=%d note=%s tag=%d chanId=%d channel=%s ", c + 1,
                         static_cast<int>(channel.note), static_cast<int>(channel.velocity),
                         channel.gate ? "On" : "Off", channel.tag,
                         c + CPolySoundProcess::kChannels * process.GetIndex(), channel.free ? "Free" : "Used");
            text += piece;
        }
    }
    return text;
}
