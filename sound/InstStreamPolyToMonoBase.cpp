/*
 * Places a mixer's code in the main routine and keeps the addresses that code reads in line with
 * its voice source. The R2L walks lay out and compile the mono side in the main routine's block,
 * while the end-point methods pass the voice source's walks on to input 0, the poly side. Whenever
 * the code object or the voice source changes, RebindTables has to run, or the code would go on
 * reading the former table.
 */
#include "sound/InstStreamPolyToMonoBase.h"

#include "asm/RoutineLinker.h"
#include "asm/StreamCodeTemplates.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/MonoSoundProcess.h"
#include "model/RunTimeId.h"
#include "sound/EngineMutex.h"
#include "sound/InstVoicesToPoly.h"
#include "sound/StreamEngine.h"

#include <cstdint>
#include <cstring>

namespace {

DWORD AddressOf(const void* p)
{
    return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(p));
}

} // namespace

CInstStreamPolyToMonoBase::CInstStreamPolyToMonoBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x,
                                                     int y)
    : CInst(typeId, engine, parent, x, y)
{
    RegisterWithParent();
    QueueForInit();
}

CInstStreamPolyToMonoBase::~CInstStreamPolyToMonoBase()
{
    LeaveVoiceSource();
    if (m_code)
        m_code->DetachAll();
    UnregisterFromParent();
}

void CInstStreamPolyToMonoBase::OnRemoved()
{
    LeaveVoiceSource();
    if (m_code)
        m_code->DetachAll();
    CInst::OnRemoved();
}

// Nothing is touched while the engine closes, as the voice source may be gone already. Otherwise
// the main routine is invalidated before the table changes, and the voice source drops its pointer
// to this end point. ForgetEndPoint takes the engine lock again inside this one.
void CInstStreamPolyToMonoBase::LeaveVoiceSource()
{
    if (IsEngineClosing())
        return;
    IStreamEngine* engine = GetStreamEngine(GetEngine());
    CEngineLock lock;
    // The main routine reads the code cell and the table by address.
    if (engine && m_compileId != -1)
        engine->InvalidateMainRoutine();
    if (m_voices)
        m_voices->ForgetEndPoint(this);
    m_voices = nullptr;
    RebindTables();
}

void CInstStreamPolyToMonoBase::TakeTemplate(const CString& key, const CString& text)
{
    IStreamCodeTemplates* templates = GetStreamCodeTemplates();
    if (!templates)
        return;
    CEngineLock lock;
    const CAsmCode* cached = templates->FindCodeTemplate(key);
    if (!cached)
        cached = templates->CompileCodeTemplate(key, text);
    // A clone, because each mixer binds its own addresses and offsets into its code; the cached
    // template is shared by key.
    m_code = cached ? cached->Clone() : nullptr;
    RebindTables();
}

// Only the prefix counts, in lower case: a state variable called "index" would pass for an input
// and get no space in the block. Template state must therefore not begin with "in" or "out".
bool CInstStreamPolyToMonoBase::IsPortName(const CString& name)
{
    return std::strncmp(name.GetString(), "in", 2) == 0 || std::strncmp(name.GetString(), "out", 3) == 0;
}

void CInstStreamPolyToMonoBase::Initialise()
{
    if (!GetEngine())
        return;
    const int id = NewTriggerId();
    L2R_UpdateStreamType(id, 0);
    L2R_TriggerId(id, 1);
}

void CInstStreamPolyToMonoBase::OnStreamWave(int /*id*/) {}

// The code gets the addresses of members of this object and of the table in use, not their values,
// so later changes to the cell or the count need no new binding. Without a voice source the code
// cell is cleared too, so no old voice routine is called.
void CInstStreamPolyToMonoBase::RebindTables()
{
    if (m_voices) {
        m_tableInUse = &m_voices->GetProcessList().GetBlockTable();
    } else {
        m_tableInUse = &m_ownTable;
        m_codeMemory = nullptr;
    }
    if (!m_code)
        return;
    m_code->BindSymbol("p_codeMem", AddressOf(&m_codeMemory), 0);
    m_code->BindSymbol("p_dataMems", AddressOf(m_tableInUse->blocks), 0);
    m_code->BindSymbol("p_nProcesses", AddressOf(&m_tableInUse->count), 0);
}

// ---- The main routine's walks -----------------------------------------------------------

void CInstStreamPolyToMonoBase::R2L_AllocateOffsets(int id, int& offset, short /*index*/)
{
    if (!UpdateIfChanged(id, m_allocateId))
        return;
    // The output takes one 16-byte slot, even without code, so that readers of output 0 have an
    // offset. State variables follow, each rounded up to 16 bytes: from offset 160, outMono lies
    // at 160, a 4-byte variable at 176 and a 20-byte one at 192, which leaves offset at 224.
    m_outputOffset = offset;
    offset += 16;
    if (!m_code)
        return;
    m_code->BindVariable("outMono", static_cast<DWORD>(m_outputOffset));
    OnStreamWave(id);
    for (int v = 0; v < m_code->GetVariableCount(); ++v) {
        CVar* variable = m_code->GetVariable(v);
        if (IsPortName(variable->GetName()))
            continue;
        m_code->BindVariable(variable->GetName(), static_cast<DWORD>(offset));
        offset += static_cast<int>((variable->GetByteSize() + 15) & ~15u);
    }
}

void CInstStreamPolyToMonoBase::R2L_Compile(int id, int /*stage*/, BYTE* code, int& position, short /*index*/)
{
    // Once per generation, at the first pass of the main routine: the voice
    // groups run before anything later in the routine reads the mix.
    if (!m_code || !UpdateIfChanged(id, m_compileId))
        return;
    CConnectorIn* input = GetInput(0);
    const int polyOffset = input ? input->GetOffset(id) : 0;
    // An unlinked poly input has no data: no code, the output keeps its value.
    if (polyOffset <= 0)
        return;
    OnStreamWave(id);
    // Only the first mixer that asks in this generation gets the voice routine, the others get
    // null. Mixers that share a voice source thus run its voices once per sample, not once each.
    m_codeMemory = m_voices ? m_voices->GetCodeOnce(id) : nullptr;
    RebindTables();
    // The offset counts in the voice groups' blocks, not in the main block, and has to be bound
    // before the code is copied into the routine.
    m_code->BindVariable("inPoly", static_cast<DWORD>(polyOffset));
    AppendStageCode(*m_code, 1, code, position);
}

void CInstStreamPolyToMonoBase::R2L_InitData(int id, CMonoSoundProcess* process, short /*index*/)
{
    SetSoundProcess(process);
    if (!m_code || !process || !UpdateIfChanged(id, m_initDataId))
        return;
    m_code->AttachProcess(process);
    for (int v = 0; v < m_code->GetVariableCount(); ++v) {
        CVar* variable = m_code->GetVariable(v);
        // Inputs are left out: inPoly's offset belongs to the voice blocks, and writing there
        // would hit unrelated data of the main process.
        if (std::strncmp(variable->GetName().GetString(), "in", 2) != 0)
            variable->InitData(id, process->GetData());
    }
}

int CInstStreamPolyToMonoBase::R2L_GetOffset(int /*id*/, short index)
{
    return index == 0 ? m_outputOffset : 0;
}

CString CInstStreamPolyToMonoBase::R2L_GetString(int /*id*/, short /*index*/)
{
    return m_voices ? m_voices->GetDumpText() : CString(kNotCompiled);
}

void CInstStreamPolyToMonoBase::L2R_ReLink(int id, short /*index*/)
{
    if (m_voices)
        m_voices->RelinkSoundProcess(id);
}

void CInstStreamPolyToMonoBase::L2R_OffsetChange(int id, CInst* /*component*/, short index)
{
    if (!m_code || !UpdateIfChanged(id, m_offsetChangeId))
        return;
    if (CConnectorIn* input = GetInput(0); index == 0 && input)
        m_code->BindVariable("inPoly", static_cast<DWORD>(input->GetOffset(id)));
    OnStreamWave(id);
}

void CInstStreamPolyToMonoBase::L2R_GetPolyStreamEndPoints(int /*id*/, PolyStreamEndPointSet& set, short index)
{
    if (index == 0)
        set.insert(this);
}

// ---- The voice source's end point --------------------------------------------------------

void CInstStreamPolyToMonoBase::AttachVoices(CInstVoicesToPoly* voices)
{
    m_voices = voices;
    RebindTables();
}

void CInstStreamPolyToMonoBase::DetachVoices(CInstVoicesToPoly* voices)
{
    // A source that lets go late must not cut the link to the one attached since.
    if (voices != m_voices)
        return;
    m_voices = nullptr;
    RebindTables();
}

bool CInstStreamPolyToMonoBase::IsActive()
{
    CConnectorOut* output = GetOutput(0);
    return output && output->StreamIsActive(NewTriggerId());
}

// Lays out the poly code in the voice block; R2L_AllocateOffsets does the same for the mixer's own
// data in the main block.
void CInstStreamPolyToMonoBase::AllocateOffsets(int generation, int& offset)
{
    if (CConnectorIn* input = GetInput(0))
        input->AllocateOffsets(generation, offset);
}

void CInstStreamPolyToMonoBase::GatherInitInfo(int id, CPolyInitInfo* info)
{
    if (CConnectorIn* input = GetInput(0))
        input->InitSound(id, info);
}

void CInstStreamPolyToMonoBase::Compile(int generation, int stage, BYTE* code, int& position)
{
    if (CConnectorIn* input = GetInput(0))
        input->Compile(generation, stage, code, position);
}

void CInstStreamPolyToMonoBase::ReLink(int generation)
{
    if (CConnectorOut* output = GetOutput(0))
        output->ReLink(generation);
}

// A null code cell stays null: it marks a mixer that leaves running the voices to another one, or
// that has not been compiled.
void CInstStreamPolyToMonoBase::OnCodeLinked(int generation)
{
    // The mixer that runs the voice groups takes the new voice routine at
    // once: the old one is gone, and the main routine may be linked later.
    if (m_voices && m_codeMemory)
        m_codeMemory = m_voices->GetRunnableVoiceRoutine();
    RebindTables();
    if (CConnectorOut* text = GetOutput(1))
        text->Trigger(generation);
}
