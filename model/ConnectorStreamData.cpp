// Connectors' part in stream code: data offsets, the code that combines
// several links into one input, initial data, and the value slots of data
// outputs that feed stream code.

#include "model/ConnectorStreamData.h"

#include "asm/AsmCode.h"
#include "asm/BuiltinSnippets.h"
#include "asm/DataBlockLayout.h"
#include "asm/RoutineLinker.h"
#include "asm/StreamCodeTemplates.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorType.h"
#include "model/ConstantStream.h"
#include "model/Inst.h"
#include "model/Link.h"
#include "model/ModelEngine.h"
#include "model/ModelStreamEngine.h"
#include "model/MonoSoundProcess.h"
#include "model/PolyInitInfo.h"
#include "model/RunTimeId.h"
#include "platform/TextException.h"

#include <cstring>
#include <vector>

bool WriteFourLanes(BYTE* block, int size, int offset, float value)
{
    // Comparing with size - 16 avoids adding to an offset that might overflow, and also refuses
    // blocks under 16 bytes. In a block of 64 bytes, 48 is the last offset accepted. False means
    // nothing was written.
    if (!block || offset < 0 || offset > size - 16)
        return false;
    const float lanes[4] = {value, value, value, value};
    std::memcpy(block + offset, lanes, sizeof lanes);
    return true;
}

int StreamPrecision(int type)
{
    if (IsConnectorTypeOfClass(type, ctcDoubleStream))
        return StreamValueDouble;
    if (IsConnectorTypeOfClass(type, ctcBooleanStream))
        return StreamValueBoolean;
    // Everything else counts as float, including the value outputs, whose slots hold floats. An
    // Int output feeding a float stream input therefore needs no conversion.
    return StreamValueFloat;
}

namespace {

CConnectorOut* SourceOf(CLink* link)
{
    return link ? link->GetSource() : nullptr;
}

bool IsCompilingPoly(CInst* owner)
{
    // No owner or no stream engine counts as not compiling a poly process, which selects the mono
    // offset in GetOffset.
    IModelStreamEngine* engine = owner ? GetModelStreamEngine(owner->GetEngine()) : nullptr;
    return engine && engine->IsCompilingPolyProcess();
}

// Appends link snippet number to stage buffer stage, with "io" at io and,
// when tmp is 0 or more, "tmp" at tmp.
void AppendLinkCode(int number, LPCSTR missingText, int io, int tmp, int stage, BYTE* code, int& position)
{
    IStreamCodeTemplates* templates = GetStreamCodeTemplates();
    const CAsmCode* snippet = templates ? templates->GetLinkCode(number) : nullptr;
    // A missing snippet stops the compilation with an exception, as skipping it would leave the
    // generated code without a load, merge or store. missingText needs one integer field for the
    // number.
    if (!snippet) {
        CString text;
        text.Format(missingText, number);
        throw CTextException(text);
    }
    // Built on first use and kept, so the names are not made anew for each snippet.
    static const CString kIo("io");
    static const CString kTmp("tmp");
    if (tmp >= 0)
        AppendBoundStageCode(*snippet, stage, {{kIo, static_cast<DWORD>(io)}, {kTmp, static_cast<DWORD>(tmp)}}, code,
                             position);
    else
        AppendBoundStageCode(*snippet, stage, {{kIo, static_cast<DWORD>(io)}}, code, position);
}

// AppendCombineCode in steps, for callers that walk their sources without
// a list: each source in turn (first: the load snippet, else the merge
// snippet), then the store.
void AppendCombineSource(const CombinedSource& source, bool first, int target, int scratch, int stage, BYTE* code,
                         int& position)
{
    // Scratch space is bound only when the source has to be converted; -1 tells AppendLinkCode to
    // leave "tmp" out.
    const int tmp = source.precision != target ? scratch : -1;
    // The first source has nothing to be merged with, so it is loaded; each later one is merged
    // into what has been gathered so far.
    if (first)
        AppendLinkCode(LinkLoadCodeNumber(source.precision, target), "Missing type conversion load code %d",
                       source.offset, tmp, stage, code, position);
    else
        AppendLinkCode(LinkMergeCodeNumber(source.precision, target), "Missing type conversion merge code %d",
                       source.offset, tmp, stage, code, position);
}

void AppendCombineStore(int target, int destination, int stage, BYTE* code, int& position)
{
    // By now the value has the target's precision, so the store is chosen by target alone and
    // needs no scratch.
    AppendLinkCode(LinkStoreCodeNumber(target), "Missing type conversion store code %d", destination, -1, stage, code,
                   position);
}

} // namespace

// Sources a, b and c give load a, merge b, merge c, store. The list needs at least one source,
// because an empty one yields only the store. The sources' own code must already have been
// appended, since the snippets read their results.
void AppendCombineCode(const std::vector<CombinedSource>& sources, int target, int scratch, int destination, int stage,
                       BYTE* code, int& position)
{
    bool first = true;
    for (const CombinedSource& source : sources) {
        AppendCombineSource(source, first, target, scratch, stage, code, position);
        first = false;
    }
    AppendCombineStore(target, destination, stage, code, position);
}

// ---- Inputs -----------------------------------------------------------------------------

bool CConnectorIn::TakesPartInStreams()
{
    // Inputs without a settled type (none or Template) take part as well. Allocation, offset and
    // compilation all ask this, so they agree on which inputs to leave out.
    const int type = GetType();
    return type == ctNone || type == ctTemplate || IsConnectorTypeOfClass(type, ctcAnyStream);
}

bool CConnectorIn::NeedsCombineBuffer()
{
    if (m_links.size() >= 2)
        return true;
    // One link needs a buffer only for a conversion, such as a float source on a double input.
    // Otherwise the input simply uses its source's offset; two or more links need one even when
    // all precisions match.
    return m_links.size() == 1 && StreamPrecision(m_links[0]->GetSourceType()) != StreamPrecision(GetType());
}

void CConnectorIn::AllocateOffsets(int id, int& offset)
{
    // The type is tested first, so an input that takes no part does not use up its mark for this
    // id.
    if (!TakesPartInStreams() || !UpdateIfChanged(id, m_lastAllocationId))
        return;
    if (NeedsCombineBuffer()) {
        EnsureCombineState().combinedOffset = offset;
        // The input's 64 bytes hold the combined value at the start and the scratch space 32 bytes
        // in, as Compile uses them. From offset 128 the value lies at 128, the scratch at 160, and
        // the sources allocate from 192.
        offset += 64;
        for (CLink* link : m_links)
            if (CConnectorOut* source = SourceOf(link))
                source->AllocateOffsets(id, offset);
    } else if (CConnectorOut* source = m_links.empty() ? nullptr : SourceOf(m_links[0])) {
        // Without a buffer the input takes no space of its own; GetOffset later returns the
        // source's offset.
        source->AllocateOffsets(id, offset);
    }
}

int CConnectorIn::GetOffset(int id)
{
    if (!TakesPartInStreams())
        return 0;
    // One id gets one answer, so repeated questions within a pass agree and do not walk the chain
    // of sources again.
    if (id == m_lastOffsetId)
        return m_cachedOffset;
    int offset = 0;
    // Valid only after AllocateOffsets has run for this input, since that is where the combined
    // offset is set.
    if (NeedsCombineBuffer())
        offset = EnsureCombineState().combinedOffset;
    else if (CConnectorOut* source = m_links.empty() ? nullptr : SourceOf(m_links[0]))
        offset = source->GetOffset(id);
    m_lastOffsetId = id;
    m_cachedOffset = offset;
    return offset;
}

void CConnectorIn::Compile(int id, int stage, BYTE* code, int& position)
{
    if (!TakesPartInStreams() || stage < 0 || stage >= 4 || !UpdateIfChanged(id, m_lastCompileIds[stage]))
        return;
    if (!NeedsCombineBuffer()) {
        if (CConnectorOut* source = m_links.empty() ? nullptr : SourceOf(m_links[0]))
            source->Compile(id, stage, code, position);
        return;
    }
    // All sources come first, so their results are in place when the snippets read them and none
    // of their code falls between the load and the store.
    for (CLink* link : m_links)
        if (CConnectorOut* source = SourceOf(link))
            source->Compile(id, stage, code, position);
    // The combine state is made by allocation. If it is missing, the input needed no buffer then
    // but needs one now, and there is no offset to compile against.
    if (!m_combine)
        throw CTextException("Unexpected stream type difference");
    const int combined = m_combine->combinedOffset;
    const int target = StreamPrecision(GetType());
    bool first = true;
    for (CLink* link : m_links) {
        CConnectorOut* source = SourceOf(link);
        AppendCombineSource({source ? source->GetOffset(id) : 0, StreamPrecision(link->GetSourceType())}, first, target,
                            combined + 32, stage, code, position);
        first = false;
    }
    AppendCombineStore(target, combined, stage, code, position);
}

// Runs pass on each source. A single direct source is handed every call and keeps its own marks;
// behind a combine buffer, one mark lets each id through once. InitData and InitSound share that
// mark, so the two passes need different ids.
template <class Pass>
void CConnectorIn::ForEachSourceOfInitPass(int id, Pass pass)
{
    if (!NeedsCombineBuffer()) {
        if (CConnectorOut* source = m_links.empty() ? nullptr : SourceOf(m_links[0]))
            pass(*source);
    } else if (UpdateIfChanged(id, EnsureCombineState().lastId)) {
        // By position, the size read afresh each step: a pass never changes
        // the links, but a list that shrank must not be read past its end.
        for (std::size_t l = 0; l < m_links.size(); ++l)
            if (CConnectorOut* source = SourceOf(m_links[l]))
                pass(*source);
    }
}

void CConnectorIn::InitData(int id, CMonoSoundProcess* process)
{
    ForEachSourceOfInitPass(id, [&](CConnectorOut& source) { source.InitData(id, process); });
}

void CConnectorIn::InitSound(int id, CPolyInitInfo* info)
{
    ForEachSourceOfInitPass(id, [&](CConnectorOut& source) { source.InitSound(id, info); });
}

// ---- Outputs -----------------------------------------------------------------------------

bool CConnectorOut::FeedsStreamValue()
{
    // Trigger lists the same types to decide when the slot is refreshed; a type added here has to
    // be added there.
    switch (GetType()) {
    case ctString:
    case ctFloat:
    case ctInt:
    case ctBoolean:
    case ctValue: return true;
    default: return false;
    }
}

CStreamValueSlot& CConnectorOut::EnsureStreamValueSlot()
{
    if (!m_valueSlot) {
        m_valueSlot = std::make_unique<CStreamValueSlot>();
        if (CInst* owner = GetOwner())
            m_valueSlot->value = GetFloat(owner->NewTriggerId());
        // Raised only after the slot has its value. Together with the acquiring load in
        // UpdateStreamValue this means that a thread which sees the flag also sees the finished
        // slot.
        m_hasValueSlot.store(true, std::memory_order_release);
    }
    return *m_valueSlot;
}

void CConnectorOut::AllocateOffsets(int id, int& offset)
{
    // An output linked to several inputs is reached once for each; the mark makes it take its
    // space only once per id.
    if (!UpdateIfChanged(id, m_lastAllocationId))
        return;
    CInst* owner = GetOwner();
    if (!FeedsStreamValue()) {
        if (owner)
            owner->R2L_AllocateOffsets(id, offset, static_cast<short>(GetIndex()));
        return;
    }
    CStreamValueSlot& slot = EnsureStreamValueSlot();
    // The mono offset is set on every allocation, the poly offset only while a poly process is
    // compiled, so one slot can remember a place in both layouts.
    slot.monoOffset = offset;
    if (IsCompilingPoly(owner))
        slot.polyOffset = offset;
    // Four floats of 4 bytes: a slot at offset 64 fills 64 to 79 and the next one starts at 80.
    offset += 16;
}

int CConnectorOut::GetOffset(int id)
{
    CInst* owner = GetOwner();
    if (!owner)
        return 0;
    if (id == m_lastOffsetId)
        return m_cachedOffset;
    int offset;
    if (FeedsStreamValue()) {
        CStreamValueSlot& slot = EnsureStreamValueSlot();
        // The same output can lie at different offsets in the mono and the poly block, so the
        // process being compiled decides. The answer is then cached for this id.
        offset = IsCompilingPoly(owner) ? slot.polyOffset : slot.monoOffset;
    } else {
        offset = owner->R2L_GetOffset(id, static_cast<short>(GetIndex()));
    }
    m_lastOffsetId = id;
    m_cachedOffset = offset;
    return offset;
}

void CConnectorOut::Compile(int id, int stage, BYTE* code, int& position)
{
    // The stage is checked before it indexes the four marks, one per stage, so an id can compile
    // every stage once. Value outputs add no code: their lanes are plain data, written from
    // outside the generated code.
    if (stage < 0 || stage >= 4 || !UpdateIfChanged(id, m_lastCompileIds[stage]) || FeedsStreamValue())
        return;
    if (CInst* owner = GetOwner())
        owner->R2L_Compile(id, stage, code, position, static_cast<short>(GetIndex()));
}

void CConnectorOut::InitData(int id, CMonoSoundProcess* process)
{
    CInst* owner = GetOwner();
    if (!FeedsStreamValue()) {
        if (owner)
            owner->R2L_InitData(id, process, static_cast<short>(GetIndex()));
        return;
    }
    // Without a slot no stream code has asked for this value, so there is nothing to fill. The
    // mark stops repeats when several inputs reach the same output.
    if (!m_valueSlot || !UpdateIfChanged(id, m_valueSlot->lastId))
        return;
    m_valueSlot->value = GetFloat(id);
    if (process && process != m_valueSlot->process) {
        if (m_valueSlot->process)
            m_valueSlot->process->RemoveRemoveListener(this); // listens to one process at a time
        // The slot keeps a bare pointer, so the output registers as a listener; OnRemove clears
        // the pointer when the process goes away.
        m_valueSlot->process = process;
        process->AddRemoveListener(this);
        CSoundProcessData& data = process->GetData();
        WriteFourLanes(data.GetBuffer(), data.GetSize(), m_valueSlot->monoOffset, m_valueSlot->value);
    }
}

void CConnectorOut::InitSound(int id, CPolyInitInfo* info)
{
    CInst* owner = GetOwner();
    if (!FeedsStreamValue()) {
        if (owner)
            owner->R2L_InitSound(id, info, static_cast<short>(GetIndex()));
        return;
    }
    CStreamValueSlot& slot = EnsureStreamValueSlot();
    // Listed once over both gathering passes: a slot last seen by the first
    // pass is already in the record. A record without a first pass (-1)
    // must not match a slot that no pass has seen yet (also -1).
    const bool seenInFirstPass = info && info->firstPassId != -1 && slot.lastId == info->firstPassId;
    // If the first pass had id 7 and the second has 8, a slot marked 7 is skipped. One first met
    // in the second pass is listed, marked 8, and skipped when reached again.
    if (!info || id == slot.lastId || seenInFirstPass)
        return;
    slot.lastId = id;
    info->AddValueOutput(this);
    // UpdateStreamValue needs this component to find the voices that a new value must be copied
    // into.
    slot.polyComponent = info->owner;
}

void CConnectorOut::UpdateStreamValue(int id)
{
    CInst* owner = GetOwner();
    IModelEngine* modelEngine = owner ? owner->GetEngine() : nullptr;
    if (!m_hasValueSlot.load(std::memory_order_acquire) || !modelEngine)
        return;
    const float value = GetFloat(id); // a pull, which may walk far: before the lock
    // The generated code reads the lanes while the audio side holds the
    // audio lock for a block. A trigger may come on any thread (a host's
    // automation thread, the GUI, a device), so the lanes are written under
    // the same lock: a block reads one value throughout, never four lanes
    // of two values.
    CAudioLock lock(modelEngine);
    // Tested again under the lock, because the slot may have been dropped since the flag was read.
    if (!m_valueSlot)
        return;
    m_valueSlot->value = value;
    if (CMonoSoundProcess* process = m_valueSlot->process) {
        CSoundProcessData& data = process->GetData();
        // The write is noted only when the lanes really went into the block; an offset outside it
        // changes nothing.
        if (WriteFourLanes(data.GetBuffer(), data.GetSize(), m_valueSlot->monoOffset, m_valueSlot->value))
            NoteStreamValueWritten();
    }
    // Voices are updated only when a poly allocation gave an offset above zero and InitSound has
    // recorded the component.
    if (m_valueSlot->polyOffset > 0 && m_valueSlot->polyComponent)
        if (IModelStreamEngine* engine = GetModelStreamEngine(modelEngine))
            engine->CopyValueIntoVoices(m_valueSlot->polyComponent, m_valueSlot->polyOffset, m_valueSlot->value);
}

void CConnectorOut::WriteStreamValue(BYTE* dataBlock, bool poly)
{
    // The caller's block is the size of the process it belongs to; the slot's
    // offset came from that process's allocation.
    if (!m_valueSlot || !dataBlock)
        return;
    // The caller must say which kind of block it passes, as the slot can have a different offset
    // in each.
    const int offset = poly ? m_valueSlot->polyOffset : m_valueSlot->monoOffset;
    if (offset < 0)
        return;
    const float v = m_valueSlot->value;
    const float lanes[4] = {v, v, v, v};
    std::memcpy(dataBlock + offset, lanes, sizeof lanes);
}

void CConnectorOut::OnRemove(CMonoSoundProcess* process)
{
    // Only the process the slot writes into matters. The slot and its value stay, so a later
    // InitData can bind another process.
    if (m_valueSlot && m_valueSlot->process == process)
        m_valueSlot->process = nullptr;
}

// ---- Probes -----------------------------------------------------------------------------

namespace {

// Entries in the probe's ring, and also the distance between two lanes in the caller's sample
// array.
constexpr int kProbeEntries = 256;

// The probe record of the process when it watches this connector's value
// with this precision and has been written; otherwise re-arms it and
// answers null.
BYTE* ProbeRecordFor(CConnectorBase& connector, CMonoSoundProcess& process, bool isDouble)
{
    if (!connector.IsPartOfProcess(&process))
        return nullptr;
    CSoundProcessData& data = process.GetData();
    BYTE* block = data.GetBuffer();
    CInst* owner = connector.GetOwner();
    // A new id gets past the offset cached for an earlier pass.
    const int offset = connector.GetOffset(owner->NewTriggerId());
    if (!block || offset < 0 || offset >= data.GetSize())
        return nullptr;
    int* record = reinterpret_cast<int*>(block + DataBlock::ProbeOffset);
    // The record holds the watched offset, the precision flag and the write position, which stays
    // negative until something has been written.
    if (record[0] == offset && record[1] == (isDouble ? 1 : 0) && record[2] >= 0)
        return block + DataBlock::ProbeOffset;
    // Arming replaces whatever was watched before. The caller gets no samples this time and has to
    // ask again once the position is no longer negative.
    record[0] = offset;
    record[1] = isDouble ? 1 : 0;
    record[2] = -1;
    return nullptr;
}

template <class T>
bool CopyProbe(CConnectorBase& connector, T* samples, T* summaryA, T* summaryB)
{
    CInst* owner = connector.GetOwner();
    IModelEngine* modelEngine = owner ? owner->GetEngine() : nullptr;
    IModelStreamEngine* engine = GetModelStreamEngine(modelEngine);
    if (!engine)
        return false;
    // Held until the last copy, so the audio side cannot process a block and move the ring halfway
    // through.
    CAudioLock lock(modelEngine);
    CMonoSoundProcess* process = engine->GetActiveSoundProcess();
    BYTE* record = process ? ProbeRecordFor(connector, *process, sizeof(T) == 8) : nullptr;
    if (!record)
        return false;
    // One entry is four lanes: 16 bytes for float, 32 for double.
    constexpr int kEntryBytes = 4 * sizeof(T);
    const int written = *reinterpret_cast<const int*>(record + 8) % kProbeEntries;
    const BYTE* ring = record + (DataBlock::ProbeHistory - DataBlock::ProbeOffset);
    for (int i = 0; i < kProbeEntries; ++i) {
        // Copies from oldest to newest: with position 10 the walk starts at entry 11, wraps from
        // 255 to 0 and ends at entry 10.
        const T* entry = reinterpret_cast<const T*>(ring + ((written + 1 + i) % kProbeEntries) * kEntryBytes);
        for (int lane = 0; lane < 4; ++lane)
            samples[lane * kProbeEntries + i] = entry[lane];
    }
    // Each summary is four values, one per lane; pass null for one that is not wanted.
    if (summaryA)
        std::memcpy(summaryA, record + (DataBlock::ProbeMinimum - DataBlock::ProbeOffset), kEntryBytes);
    if (summaryB)
        std::memcpy(summaryB, record + (DataBlock::ProbeMaximum - DataBlock::ProbeOffset), kEntryBytes);
    return true;
}

} // namespace

// samples must have room for 1024 values, 256 for each of the four lanes. False leaves the arrays
// untouched, and a first call for a connector usually only arms the probe.
bool CConnectorBase::GetProbeSamples(float* samples, float* summaryA, float* summaryB)
{
    return samples && CopyProbe(*this, samples, summaryA, summaryB);
}

bool CConnectorBase::GetProbeSamplesDouble(double* samples, double* summaryA, double* summaryB)
{
    return samples && CopyProbe(*this, samples, summaryA, summaryB);
}
