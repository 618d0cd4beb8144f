/*
 * Carries a mono stream into the voices through one four-lane cell owned by the component. Two
 * code templates are cloned and bound to that cell: the engine links the mono one into the main
 * routine through the IStreamEndPoint methods, and the R2L walks link the poly one into the voice
 * routine. The two sides share nothing but the cell, so neither walk passes through the component
 * to the other side. Registration as an end point brackets the time in which the main routine may
 * write the cell.
 */
#include "sound/streams/InstStreamMonoToPoly.h"

#include "asm/AsmCode.h"
#include "asm/RoutineLinker.h"
#include "asm/StreamCodeTemplates.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/MonoSoundProcess.h"
#include "model/RunTimeId.h"
#include "sound/EngineMutex.h"
#include "sound/StreamEngine.h"

#include <cstdint>

namespace {

constexpr const char* kMonoKey = "CInstStreamMonoToPolyM";
// p_value is bound once to the address of the cell, while in and out are variables bound to stream
// offsets on every allocation.
constexpr const char* kMonoText = "__const p_value;movaps xmm0,in;shufps xmm0,xmm0,0;movaps [p_value],xmm0;";
constexpr const char* kPolyKey = "CInstStreamMonoToPolyP";
constexpr const char* kPolyText = "__const p_value;movaps xmm0,[p_value];movaps out,xmm0;";
// The poly side's room in every voice group's block.
constexpr int kPolyOutputBytes = 32;

// Looks the template up, compiles it on a miss and returns a clone, because each component binds
// its own cell and offsets. Returns null when there is no template store or the text does not
// compile; the callers test for that. The constructor calls it under the engine lock.
std::unique_ptr<CAsmCode> CloneTemplate(const char* key, const char* text)
{
    IStreamCodeTemplates* templates = GetStreamCodeTemplates();
    if (!templates)
        return nullptr;
    const CAsmCode* cached = templates->FindCodeTemplate(key);
    if (!cached)
        cached = templates->CompileCodeTemplate(key, text);
    return cached ? cached->Clone() : nullptr;
}

} // namespace

CInstStreamMonoToPoly::CInstStreamMonoToPoly(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y), IStreamEndPoint(engine)
{
    {
        CEngineLock lock;
        m_monoCode = CloneTemplate(kMonoKey, kMonoText);
        m_polyCode = CloneTemplate(kPolyKey, kPolyText);
        // Both codes get the same 32-bit address, so the component must not move while either is
        // linked.
        const DWORD cell = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(m_cell));
        for (CAsmCode* code : {m_monoCode.get(), m_polyCode.get()})
            if (code)
                code->BindSymbol("p_value", cell, 0);
    }
    // Comes after the binding, so that the engine does not meet an end point whose code still
    // lacks its cell.
    SetRegistered(true);
    RegisterWithParent();
}

CInstStreamMonoToPoly::~CInstStreamMonoToPoly()
{
    // Goes first: the main routine must have stopped writing the cell before the codes are
    // detached and the members destroyed.
    SetRegistered(false);
    for (CAsmCode* code : {m_monoCode.get(), m_polyCode.get()})
        if (code)
            code->DetachAll();
    UnregisterFromParent();
}

void CInstStreamMonoToPoly::SetRegistered(bool registered)
{
    // The engine stops the main routine when a registered end point leaves:
    // its code writes the cell by address.
    SetStreamEndPointRegistered(GetEngine(), this, registered);
}

void CInstStreamMonoToPoly::OnInserted()
{
    CInst::OnInserted();
    // The constructor has registered the component already, so registering has to bear being
    // repeated.
    SetRegistered(true);
}

void CInstStreamMonoToPoly::OnRemoved()
{
    // Leaves the engine before the base class handles the removal, the reverse of OnInserted.
    SetRegistered(false);
    CInst::OnRemoved();
}

// ---- Poly side ----------------------------------------------------------------------------

void CInstStreamMonoToPoly::R2L_AllocateOffsets(int id, int& offset, short /*index*/)
{
    // Several readers of the output can reach this in one walk; only the first reserves room, and
    // the others share it.
    if (!UpdateIfChanged(id, m_allocateId))
        return;
    m_outputOffset = offset;
    // With offset at 64 on entry, the output lies at 64 and the next component starts at 96.
    offset += kPolyOutputBytes;
    if (m_polyCode)
        m_polyCode->BindVariable("out", static_cast<DWORD>(m_outputOffset));
}

void CInstStreamMonoToPoly::R2L_Compile(int id, int stage, BYTE* code, int& position, short /*index*/)
{
    // The range test must come first, as stage indexes m_compileIds. There is one id per stage
    // because a walk may use the same id for each stage, and a single one would drop the stages
    // after the first.
    if (stage < 0 || stage >= CAsmCode::kStageCount || !UpdateIfChanged(id, m_compileIds[stage]))
        return;
    if (m_polyCode)
        AppendStageCode(*m_polyCode, stage, code, position);
}

int CInstStreamMonoToPoly::R2L_GetOffset(int /*id*/, short index)
{
    // Only output 0 has room in the block.
    return index == 0 ? m_outputOffset : 0;
}

void CInstStreamMonoToPoly::R2L_GetPolyStreamEndPoints(int id, PolyStreamEndPointSet& set, short /*index*/)
{
    // The walk floods the poly side only: the input is mono.
    if (!UpdateIfChanged(id, m_endPointsId))
        return;
    if (CConnectorOut* output = GetOutput(0))
        output->GetPolyStreamEndPoints(id, set);
}

// ---- Mono side ----------------------------------------------------------------------------

void CInstStreamMonoToPoly::L2R_OffsetChange(int id, CInst* /*component*/, short /*index*/)
{
    if (!UpdateIfChanged(id, m_offsetChangeId))
        return;
    // Rebinds the variable to the place the input has now, since the code reads it by offset.
    if (CConnectorIn* input = GetInput(0); input && m_monoCode)
        m_monoCode->BindVariable("in", static_cast<DWORD>(input->GetOffset(id)));
}

void CInstStreamMonoToPoly::L2R_ReLink(int id, short /*index*/)
{
    // The mono side lives in the main routine.
    if (IStreamEngine* engine = GetStreamEngine(GetEngine()))
        engine->RelinkMainRoutine(id);
}

void CInstStreamMonoToPoly::AllocateOffsets(int generation, int& offset)
{
    CConnectorIn* input = GetInput(0);
    if (!input)
        return;
    // The input has to place its stream first; only then is its offset the one to bind.
    input->AllocateOffsets(generation, offset);
    if (m_monoCode)
        m_monoCode->BindVariable("in", static_cast<DWORD>(input->GetOffset(generation)));
}

void CInstStreamMonoToPoly::Compile(int generation, int stage, BYTE* code, int& position)
{
    CConnectorIn* input = GetInput(0);
    // The code that produces the input goes in ahead of the mono code, which reads its result in
    // the same stage.
    if (input)
        input->Compile(generation, stage, code, position);
    if (m_monoCode)
        AppendStageCode(*m_monoCode, stage, code, position);
}

void CInstStreamMonoToPoly::InitData(int generation, CMonoSoundProcess* process)
{
    if (CConnectorIn* input = GetInput(0))
        input->InitData(generation, process);
    // Without a process the input is still initialised, but the mono code is not attached.
    if (m_monoCode && process)
        m_monoCode->AttachProcess(process);
}

REGISTER_COMPONENT_CLASS(CInstStreamMonoToPoly, CreateComponentOf<CInstStreamMonoToPoly>);
