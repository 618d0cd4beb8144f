/*
 * Compiles the stream chain at input 0 into two private routines and times them sample by sample.
 * A trigger on pin 2 takes the engine lock and makes the chain poly; CompileAndRun then lays out
 * offsets, links the per-sample and init routines, builds a one-voice process and hands its data
 * block to Run. Run fills the two float arrays that the outputs answer, while the listing is
 * formatted from the routine buffers on request. Offsets have to be allocated before linking, and
 * variables initialised before the first routine call.
 */
#include "sound/InstSignalAnalyser.h"

#include "asm/AsmCode.h"
#include "asm/DataBlockLayout.h"
#include "asm/Disassembler.h"
#include "asm/RoutineLinker.h"
#include "asm/StreamCodeTemplates.h"
#include "asm/Var.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "model/ModuleContents.h"
#include "model/PolyInitInfo.h"
#include "platform/ExecutableMemory.h"
#include "platform/MessageBox.h"
#include "sound/EngineMutex.h"
#include "sound/GeneratedCode.h"
#include "sound/PolySoundProcessList.h"
#include "sound/StreamEngine.h"

#include <x86intrin.h>

#include <cstring>
#include <iterator>
#include <memory>

namespace {

constexpr BYTE kRet = 0xC3;
constexpr int kInitStages[] = {0};

// A routine buffer of kBufferSize bytes of "ret".
void AllocateRoutine(BYTE*& buffer, DWORD& capacity)
{
    // The whole capacity is filled, so entering a buffer that has no code linked yet returns at
    // once.
    if (AllocateExecutableBuffer(buffer, capacity, CInstSignalAnalyser::kBufferSize))
        std::memset(buffer, kRet, capacity);
}

void AppendSnippet(int n, BYTE* code, int& position)
{
    IStreamCodeTemplates* templates = GetStreamCodeTemplates();
    if (const CAsmCode* snippet = templates ? templates->GetBuiltinSnippet(n) : nullptr)
        AppendStageCode(*snippet, 1, code, position);
}

// Sets the compile flag of poly code for one scope.
class CPolyCompileScope {
public:
    // The destructor lowers the flag instead of restoring an earlier value, so these scopes must
    // not be nested.
    explicit CPolyCompileScope(IStreamEngine* engine) : m_engine(engine)
    {
        if (m_engine)
            m_engine->SetCompilingPolyProcess(true);
    }
    ~CPolyCompileScope()
    {
        if (m_engine)
            m_engine->SetCompilingPolyProcess(false);
    }
    CPolyCompileScope(const CPolyCompileScope&) = delete;
    CPolyCompileScope& operator=(const CPolyCompileScope&) = delete;

private:
    IStreamEngine* m_engine;
};

} // namespace

CInstSignalAnalyser::CInstSignalAnalyser(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{
    AllocateRoutine(m_routine, m_routineCapacity);
    AllocateRoutine(m_initRoutine, m_initCapacity);
}

CInstSignalAnalyser::~CInstSignalAnalyser()
{
    FreeExecutableBuffer(m_routine, m_routineCapacity);
    FreeExecutableBuffer(m_initRoutine, m_initCapacity);
}

void CInstSignalAnalyser::Initialise()
{
    CInst::Initialise();
    L2R_UpdateStreamType(NewTriggerId(), 0);
}

void CInstSignalAnalyser::DetachLinks()
{
    // Makes R2L_GetString answer an empty text until the next trigger compiles again.
    m_compiled = false;
    CInst::DetachLinks();
}

void CInstSignalAnalyser::L2R_UpdateStreamType(int id, short /*index*/)
{
    if (id == m_streamTypeMarker)
        return;
    m_streamTypeMarker = id;
    CInstCustom* parent = GetParent();
    // The type is pushed upstream only while the parent lists this component at its own index, so
    // a component outside its parent's contents leaves the chain alone.
    const bool inParent = parent && parent->GetContents().GetComponent(GetIndex()) == this;
    if (CConnectorIn* input = GetInput(0); input && inParent)
        input->SetInOutType(NewTriggerId(), ctPoly);
}

void CInstSignalAnalyser::L2R_GetPolyStreamEndPoints(int /*id*/, PolyStreamEndPointSet& set, short index)
{
    if (index == 0)
        set.insert(this);
}

void CInstSignalAnalyser::L2R_TriggerId(int /*id*/, short index)
{
    if (index != 2 || !GetEngine())
        return;
    CEngineLock lock;
    // Declared after the lock, so the flag is lowered again before the lock is released.
    CPolyCompileScope polyCompile(GetStreamEngine(GetEngine()));
    const int id = NewTriggerId();
    L2R_UpdateStreamType(id, 0);
    CompileAndRun(id);
}

FloatArray* CInstSignalAnalyser::R2L_GetFloatArray(int /*id*/, short index)
{
    if (index == 0)
        return &m_values;
    if (index == 2)
        return &m_cycles;
    return nullptr;
}

CString CInstSignalAnalyser::R2L_GetString(int /*id*/, short /*index*/)
{
    if (!m_compiled)
        return CString();
    CString text = "***** Init ***** \r\n";
    text += FormatMachineCodeListing(m_initRoutine, m_initLength, 0, kListingLines);
    text += "\r\n***** Sample Rate ***** \r\n";
    text += FormatMachineCodeListing(m_routine, m_routineLength, 0, kListingLines);
    return text;
}

bool CInstSignalAnalyser::LinkRoutine(BYTE* routine, DWORD& length, int id, const int* stages, int stageCount)
{
    CConnectorIn* input = GetInput(0);
    if (!routine || !input)
        return false;
    // Bytes past the newly linked code stay ret, so nothing of a longer earlier routine remains.
    std::memset(routine, kRet, kBufferSize);
    int position = 0;
    bool overflowed = false;
    {
        CRoutineLinkScope scope(routine, static_cast<int>(kBufferSize));
        AppendSnippet(0, routine, position);
        for (int s = 0; s < stageCount; ++s)
            input->Compile(id, stages[s], routine, position);
        AppendSnippet(1, routine, position);
        overflowed = scope.Overflowed();
    }
    length = static_cast<DWORD>(position);
    // Two limits apply: at 95000 bytes the message appears, but the routine is whole within its
    // 120000-byte buffer and still runs; an overflow also makes the link fail.
    if (position > kRoutineLimit || overflowed)
        AfxMessageBox(kTooLargeText, MB_OK);
    if (overflowed) {
        // Cut short, it must not run.
        std::memset(routine, kRet, kBufferSize);
        length = 1;
        return false;
    }
    return true;
}

void CInstSignalAnalyser::CompileAndRun(int id)
{
    CConnectorIn* input = GetInput(0);
    if (!input || !m_routine || !m_initRoutine)
        return;
    int offset = DataBlock::ComponentData;
    // Linking needs the final offsets. The walk moves offset from the start of the component data
    // to the end of the layout, and Rebuild receives that end below.
    input->AllocateOffsets(id, offset);
    bool runnable = LinkRoutine(m_routine, m_routineLength, id, CAsmCode::kPerSampleBuffers,
                                static_cast<int>(std::size(CAsmCode::kPerSampleBuffers)));
    // The call stands left of the && so that the init routine is linked, and can be listed, even
    // when the per-sample one failed.
    runnable = LinkRoutine(m_initRoutine, m_initLength, id, kInitStages, 1) && runnable;
    m_compiled = true;
    // Triggered before the run, so the listing can be read even when the routines cannot be run.
    if (CConnectorOut* listing = GetOutput(1))
        listing->Trigger(id);

    CPolySoundProcessList processes(GetEngine());
    CPolyInitInfo info;
    info.poly = true;
    input->InitSound(id, &info);
    processes.Rebuild(1, info, offset);
    CPolySoundProcess* process = processes.AcquireProcess();
    if (!process || !runnable)
        return;
    CSoundProcessData& data = process->GetData();
    // Starting values go in before any routine runs, since the init routine already works on this
    // block.
    for (CVar* variable : info.variables)
        variable->InitData(id, data);
    // Only voice channel 0 sounds.
    const DWORD mask[4] = {0xFFFFFFFFu, 0, 0, 0};
    std::memcpy(data.GetBuffer() + DataBlock::ChannelMask, mask, sizeof mask);
    Run(data.GetBuffer(), id);
}

void CInstSignalAnalyser::Run(BYTE* block, int id)
{
    const int n = GetInput(1) ? GetInput(1)->GetInt(NewTriggerId()) : 0;
    // A missing pin or a count of 0 or below gives one sample; 64 gives 64.
    m_sampleCount = n > 1 ? n : 1;
    RunGeneratedCodeGuarded(m_initRoutine, m_initLength, 0, block);
    const int offset = GetInput(0)->GetOffset(id);
    m_values.assign(static_cast<std::size_t>(m_sampleCount), 0.0f);
    m_cycles.assign(static_cast<std::size_t>(m_sampleCount), 0.0f);
    // The block is carried from sample to sample, so what sample 0 leaves there is what sample 1
    // starts from. The cycles include the cost of the guarded call. After a recorded crash the
    // remaining calls are skipped, and the value read is whatever the block still holds.
    for (int i = 0; i < m_sampleCount; ++i) {
        const unsigned long long before = __rdtsc();
        RunGeneratedCodeGuarded(m_routine, m_routineLength, i, block);
        const unsigned long long after = __rdtsc();
        m_cycles[static_cast<std::size_t>(i)] = static_cast<float>(after - before);
        std::memcpy(&m_values[static_cast<std::size_t>(i)], block + offset, sizeof(float));
    }
    const int outputId = NewTriggerId();
    for (int output : {0, 2})
        if (CConnectorOut* connector = GetOutput(output))
            connector->Trigger(outputId);
}

REGISTER_COMPONENT_CLASS(CInstSignalAnalyser, CreateComponentOf<CInstSignalAnalyser>);
