/*
 * Passes one data input on to the output chosen by the integer at input 0. For streams it copies
 * nothing and adds no code: R2L_GetOffset gives the selected output the input's own offset and the
 * others that of a shared zero variable. Most entry points therefore call UpdateSelection first,
 * which clamps the index, stores it in m_selected and reports changed offsets. The plain
 * operations are generated from a table by macros, while stream walks use an id to run once per
 * pass. Outputs grow and shrink with their links and end in a spare that is never selected while
 * data outputs exist.
 */
#include "components/data/routing/InstMultiplexer.h"

#include "asm/VarScalar.h"
#include "components/data/routing/GrowingPins.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/MonoSoundProcess.h"
#include "model/PolyInitInfo.h"
#include "model/RunTimeId.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "sound/EngineMutex.h"

#include <algorithm>

namespace {

using COutputPins = TGrowingPins<CConnectorOut>;

} // namespace

// m_zero holds four zero lanes and is owned here for the component's whole life, since
// R2L_InitSound hands out a bare pointer to it.
CInstMultiplexer::CInstMultiplexer(short /*typeId*/, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstRouting(kTypeId, engine, parent, x, y, ctInt), m_type(ctTemplate),
      m_zero(std::make_unique<CVarDouble>(nullptr, "zero", CVarDouble::Lanes{0, 0, 0, 0}))
{
    QueueForInit();
}

CInstMultiplexer::~CInstMultiplexer() = default;

// ---- Selection and connector upkeep -------------------------------------------------------

bool CInstMultiplexer::IsStream() const
{
    return IsStreamConnectorType(m_type);
}

// Reads the index, clamps it to the data outputs and, if it moved, redraws and reports the new
// offsets. Callers inside a walk pass the walk's id, the others a new one.
void CInstMultiplexer::UpdateSelection(int id)
{
    const int last = GetOutputCount() - 2;
    CConnectorIn* index = GetInput(0);
    const int value = index ? index->GetInt(id) : 0;
    // The last output is the spare, so three data outputs allow 0 to 2: 7 becomes 2 and -3 becomes
    // 0. The lower bound is applied last because with only the spare left the upper one is -1, and
    // the result must still be 0.
    const int selected = std::max(std::min(value, last), 0);
    if (selected == m_selected)
        return;
    // Stored before the outputs are told, so that an R2L_GetOffset called in response answers for
    // the new selection and its own UpdateSelection finds nothing changed.
    m_selected = selected;
    if (!GetEngine())
        return;
    RedrawIfShown(*this);
    // A new selection changes the answer of R2L_GetOffset for the old and the new output, so
    // offsets that were handed out earlier are reported as changed.
    if (IsStream() && m_allocateId >= 0)
        for (int j = 0; j < GetOutputCount(); ++j)
            GetOutput(j)->OffsetChange(id, this);
}

void CInstMultiplexer::GrowOutputs()
{
    COutputPins(*this, m_outputs, m_reserve, kGrowingOutputColumn).Grow(m_type);
}

CConnectorOut* CInstMultiplexer::GetOutputForLink(short index)
{
    return COutputPins(*this, m_outputs, m_reserve, kGrowingOutputColumn).ForLink(index, m_type);
}

void CInstMultiplexer::TrimOutputs()
{
    COutputPins(*this, m_outputs, m_reserve, kGrowingOutputColumn).Trim(1, false);
}

void CInstMultiplexer::RetypeConnectors()
{
    // Types the spare as well; OnInputLinksChanged and LoadData set it back to ctTemplate
    // afterwards.
    for (int j = 0; j < GetOutputCount(); ++j)
        GetOutput(j)->SetType(m_type);
    if (CConnectorIn* input = DataInput())
        input->SetType(m_type);
}

// Once only an unlinked spare output and an unlinked data input are left, the type is dropped, so
// that the next link can set a new one.
void CInstMultiplexer::ResetTypeWhenBare()
{
    CConnectorIn* input = DataInput();
    if (GetOutputCount() == 1 && !GetOutput(0)->HasLinks() && input && !input->HasLinks()) {
        m_type = ctTemplate;
        RetypeConnectors();
    }
}

void CInstMultiplexer::OnInputLinksChanged(short /*index*/)
{
    CConnectorIn* input = DataInput();
    const int source = input ? input->GetSourceType() : ctTemplate;
    // The type is settled before the outputs grow, because GrowOutputs gives its connectors
    // m_type. Only an untyped multiplexer takes the type of its source.
    if (m_type == ctTemplate && source != ctTemplate && source != ctNone) {
        m_type = source;
        RetypeConnectors();
    }
    GrowOutputs();
    TrimOutputs();
    ResetTypeWhenBare();
    // Runs after trimming, since the highest index allowed depends on how many outputs are left.
    UpdateSelection(NewTriggerId());
    m_outputs.back()->SetType(ctTemplate);
}

void CInstMultiplexer::OnOutputLinksChanged(short index)
{
    // Here growing comes before the type is known; the RetypeConnectors further down brings the
    // added outputs to it.
    GrowOutputs();
    const int linked = index >= 0 && index < GetOutputCount() ? GetOutput(index)->GetLinkedInputType(NewTriggerId())
                                                              : static_cast<int>(ctTemplate);
    if (m_type == ctTemplate && linked != ctTemplate && linked != ctNone)
        m_type = linked;
    RetypeConnectors();
    TrimOutputs();
    ResetTypeWhenBare();
    UpdateSelection(NewTriggerId());
}

void CInstMultiplexer::Initialise()
{
    UpdateSelection(NewTriggerId());
}

// ---- Saved data ------------------------------------------------------------------------------

void CInstMultiplexer::SaveData(CArchive& ar)
{
    // The count goes first and the type second, the reverse of the matrix's order, and LoadData
    // has to read them the same way.
    ar << (GetOutputCount() - 1) << m_type;
}

void CInstMultiplexer::LoadData(CArchive& ar, WORD /*version*/)
{
    const int count = ReadConnectorCount(ar);
    m_type = ReadConnectorType(ar);
    COutputPins pins(*this, m_outputs, m_reserve, kGrowingOutputColumn);
    const int type = m_type == ctNone ? static_cast<int>(ctTemplate) : m_type;
    // The spare already present becomes a data output and the last one appended the new spare, so
    // a saved count of 3 ends with four outputs. A refused append ends the loop early.
    for (int k = 0; k < count && pins.AppendNew(type); ++k) {
    }
    RetypeConnectors();
    m_outputs.back()->SetType(ctTemplate);
}

// ---- Drawing ---------------------------------------------------------------------------------

void CInstMultiplexer::DrawInside(Gdiplus::Graphics& g, const PointF& position, float zoom)
{
    // Draws the one active path, from the data input at height 5 to the selected output: selection
    // 2 ends at 3 + 4 = 7.
    DrawPinToPinLine(*this, g, position, zoom, PointF(0.0f, 5.0f),
                     PointF(6.0f, 3.0f + 2.0f * static_cast<float>(m_selected)));
}

// ---- Plain walks -------------------------------------------------------------------------------

// The rules of the multiplexer column of RelayOperations.inc.
#define QM_MULTIPLEXER_PULL_BODY(result, name, refreshId, ...)                                                         \
    {                                                                                                                  \
        UpdateSelection(refreshId);                                                                                    \
        CConnectorIn* input = DataInput();                                                                             \
        if (index != m_selected || !input)                                                                             \
            return RelayNeutral<result>();                                                                             \
        return input->name QM_RELAY_CONNECTOR_ARGS(__VA_ARGS__);                                                       \
    }
// For questions from an output that carry an id, which also refreshes the selection. An output
// that is not selected gets the neutral value and the input is not asked.
#define QM_MULTIPLEXER_Pull(result, name, ...)                                                                         \
    result CInstMultiplexer::R2L_##name QM_RELAY_INSTANCE_PARAMS(__VA_ARGS__)                                          \
        QM_MULTIPLEXER_PULL_BODY(result, name, id, __VA_ARGS__)
// Same rule as Pull, but the selection is read with a new id instead of one from the parameters.
#define QM_MULTIPLEXER_Fresh(result, name, ...)                                                                        \
    result CInstMultiplexer::R2L_##name QM_RELAY_INSTANCE_PARAMS(__VA_ARGS__)                                          \
        QM_MULTIPLEXER_PULL_BODY(result, name, NewTriggerId(), __VA_ARGS__)
// Ignores the selection: whichever output asks, the answer comes from the data input.
#define QM_MULTIPLEXER_Input(result, name, ...)                                                                        \
    result CInstMultiplexer::R2L_##name QM_RELAY_UNUSED_PARAMS(__VA_ARGS__)                                            \
    {                                                                                                                  \
        CConnectorIn* input = DataInput();                                                                             \
        if (!input)                                                                                                    \
            return RelayNeutral<result>();                                                                             \
        return input->name QM_RELAY_CONNECTOR_ARGS(__VA_ARGS__);                                                       \
    }
// For calls that travel downstream: they reach the selected output alone, after the selection has
// been brought up to date.
#define QM_MULTIPLEXER_Push(result, name, ...)                                                                         \
    result CInstMultiplexer::L2R_##name QM_RELAY_UNUSED_PARAMS(__VA_ARGS__)                                            \
    {                                                                                                                  \
        UpdateSelection(id);                                                                                           \
        CConnectorOut* selected = Selected();                                                                          \
        if (!selected)                                                                                                 \
            return RelayNeutral<result>();                                                                             \
        return selected->name QM_RELAY_CONNECTOR_ARGS(__VA_ARGS__);                                                    \
    }
// Table rows marked Own or Base expand to nothing, so no member is generated for them here.
#define QM_MULTIPLEXER_Own(...)
#define QM_MULTIPLEXER_Base(...)
// Pastes the row's multiplexer column onto the prefix to pick one of the rules above and drops the
// columns for other components. A marker without a macro of that name does not compile.
#define QM_RELAY_R2L(name, result, base, module, input, output, link, selector, multiplexer, ...)                      \
    QM_MULTIPLEXER_##multiplexer(result, name, __VA_ARGS__)
#define QM_RELAY_L2R(name, result, base, module, input, output, link, selector, multiplexer, ...)                      \
    QM_MULTIPLEXER_##multiplexer(result, name, __VA_ARGS__)
#define QM_SLOT(...)
#define QM_EVENT_SLOT
#include "model/RelayOperations.inc"
#undef QM_MULTIPLEXER_PULL_BODY
#undef QM_MULTIPLEXER_Pull
#undef QM_MULTIPLEXER_Fresh
#undef QM_MULTIPLEXER_Input
#undef QM_MULTIPLEXER_Push
#undef QM_MULTIPLEXER_Own
#undef QM_MULTIPLEXER_Base

void CInstMultiplexer::R2L_SetCapture(int id, CLink* /*link*/, short index)
{
    // Comes before the index test, which would otherwise compare with an outdated selection.
    UpdateSelection(id);
    if (CConnectorIn* input = DataInput(); input && index == m_selected)
        input->SetCapture(id);
}

void CInstMultiplexer::T_Event(CTimedEventBase* event, short index)
{
    // Only events at input 1 are passed on, and to the selected output alone.
    if (index != 1)
        return;
    UpdateSelection(NewTriggerId());
    if (CConnectorOut* selected = Selected())
        selected->SendTimedEvent(event);
}

void CInstMultiplexer::L2R_TriggerId(int id, short index)
{
    // Has to be noted before UpdateSelection, which overwrites m_selected.
    const int before = m_selected;
    UpdateSelection(id);
    CConnectorOut* selected = Selected();
    if (!selected)
        return;
    // A trigger at any input but the index goes straight through to the selected output, whether
    // or not the selection moved.
    if (index != 0) {
        selected->Trigger(id);
        return;
    }
    // An index trigger that leaves the clamped value the same, such as 7 after 5 with three data
    // outputs, goes no further.
    if (m_selected == before)
        return;
    selected->Trigger(id);
    if (!IsStream() || m_allocateId < 0 || !GetEngine() || IsEngineChanging(*this))
        return;
    // All outputs re-link, not just the new one, because the output that lost the selection must
    // now read the zeros. UpdateSelection has already announced the new offsets; the lock is taken
    // separately for each output.
    for (int j = 0; j < GetOutputCount(); ++j) {
        CEngineLock lock;
        GetOutput(j)->ReLink(id);
    }
}

// ---- Stream code -------------------------------------------------------------------------------

void CInstMultiplexer::R2L_AllocateOffsets(int id, int& offset, short /*index*/)
{
    if (!IsStream() || !UpdateIfChanged(id, m_allocateId))
        return;
    // The input places its data first and the zero variable follows behind it, with offset moved
    // on by its size. Both exist whatever the selection is, so switching needs no new allocation.
    if (CConnectorIn* input = DataInput())
        input->AllocateOffsets(id, offset);
    m_zero->SetDataOffset(static_cast<DWORD>(offset));
    offset += static_cast<int>(m_zero->GetByteSize());
}

void CInstMultiplexer::R2L_InitData(int id, CMonoSoundProcess* process, short /*index*/)
{
    SetSoundProcess(process);
    if (!IsStream() || !UpdateIfChanged(id, m_initDataId))
        return;
    if (CConnectorIn* input = DataInput())
        input->InitData(id, process);
    // The unselected outputs read this variable straight from the data block, so its zeros have to
    // be there before the code runs.
    if (process)
        m_zero->InitData(id, process->GetData());
}

void CInstMultiplexer::R2L_InitSound(int id, CPolyInitInfo* info, short index)
{
    if (!IsStream())
        return;
    // Done for each output that asks, selected or not, since a change of selection can point any
    // of them at the zeros.
    if (info)
        info->AddVariable(m_zero.get());
    UpdateSelection(NewTriggerId());
    CConnectorIn* input = DataInput();
    if (!input)
        return;
    if (index == m_selected) {
        input->InitSound(id, info);
        return;
    }
    // Unselected outputs skip the first pass, and a call without an info too, so the input is then
    // visited through the selected output only.
    if (!info || info->firstPass)
        return;
    // Only the selected output's consumers count the input's envelopes.
    const bool collecting = info->poly;
    info->poly = false;
    input->InitSound(id, info);
    // The caller goes on using the same info, so its flag is restored after the visit.
    info->poly = collecting;
}

void CInstMultiplexer::R2L_Compile(int id, int stage, BYTE* code, int& position, short /*index*/)
{
    if (!IsStream() || stage < 0 || stage >= 4 || !UpdateIfChanged(id, m_compileIds[stage]))
        return;
    // The multiplexer adds no instructions of its own. The input's code is compiled whichever
    // output asks and whatever is selected, since the choice lies in the offsets alone.
    if (CConnectorIn* input = DataInput())
        input->Compile(id, stage, code, position);
}

// Makes the actual switch: the selected output shares the input's slot and the others share one
// zero variable. The offset is valid for the current selection only, which is why UpdateSelection
// reports each change.
int CInstMultiplexer::R2L_GetOffset(int id, short index)
{
    UpdateSelection(NewTriggerId());
    CConnectorIn* input = DataInput();
    if (index == m_selected && input)
        return input->GetOffset(id);
    return static_cast<int>(m_zero->GetDataOffset());
}

void CInstMultiplexer::L2R_ReLink(int id, short /*index*/)
{
    if (!UpdateIfChanged(id, m_relinkId))
        return;
    UpdateSelection(id);
    // A re-link from upstream concerns the selected output alone; the others read the zero
    // variable, which did not move.
    if (CConnectorOut* selected = Selected())
        selected->ReLink(id);
}

bool CInstMultiplexer::L2R_StreamIsActive(int id, short /*index*/)
{
    if (!UpdateIfChanged(id, m_streamActiveId))
        return m_streamActive;
    // Cleared before the walk, so a loop in the links that returns with the same id reads false
    // and stops. Unselected outputs count too, as they may be selected later.
    m_streamActive = false;
    for (int j = 0; j < GetOutputCount() && !m_streamActive; ++j)
        m_streamActive = GetOutput(j)->StreamIsActive(id);
    return m_streamActive;
}

// Takes over any type without comparing stream families, unlike the matrix. The spare output is
// left out, and the input hands the type on upstream; the id keeps loops from running on.
void CInstMultiplexer::R2L_SetInOutType(int id, int type, short /*index*/)
{
    if (!UpdateIfChanged(id, m_lastId))
        return;
    for (int j = 0; j + 1 < GetOutputCount(); ++j)
        GetOutput(j)->SetType(type);
    if (CConnectorIn* input = DataInput()) {
        input->SetType(type);
        input->SetInOutType(id, type);
    }
    m_type = type;
}

// Shares its id with the R2L version and the R2L bus walk, so one pass enters once from any of
// them. The selection plays no part: end points are gathered from all outputs and the input.
void CInstMultiplexer::L2R_GetPolyStreamEndPoints(int id, PolyStreamEndPointSet& set, short /*index*/)
{
    if (!IsStream() || !UpdateIfChanged(id, m_endPointsId))
        return;
    for (int j = 0; j < GetOutputCount(); ++j)
        GetOutput(j)->GetPolyStreamEndPoints(id, set);
    if (CConnectorIn* input = DataInput())
        input->GetPolyStreamEndPoints(id, set);
}

void CInstMultiplexer::R2L_GetPolyStreamEndPoints(int id, PolyStreamEndPointSet& set, short /*index*/)
{
    if (!IsStream() || !UpdateIfChanged(id, m_endPointsId))
        return;
    if (CConnectorIn* input = DataInput())
        input->GetPolyStreamEndPoints(id, set);
    for (int j = 0; j < GetOutputCount(); ++j)
        GetOutput(j)->GetPolyStreamEndPoints(id, set);
}

void CInstMultiplexer::R2L_BusGetPolyStreamEndPoints(const CString& name, int id, PolyStreamEndPointSet& set,
                                                     short /*index*/)
{
    // Does not ask for a stream type, unlike the two walks above, but uses the same id guard.
    if (!UpdateIfChanged(id, m_endPointsId))
        return;
    if (CConnectorIn* input = DataInput())
        input->BusGetPolyStreamEndPoints(name, id, set);
    for (int j = 0; j < GetOutputCount(); ++j)
        GetOutput(j)->BusGetPolyStreamEndPoints(name, id, set);
}

void CInstMultiplexer::L2R_BusGetPolyStreamEndPoints(const CString& name, int id, PolyStreamEndPointSet& set,
                                                     short /*index*/)
{
    // Follows the selected output only and has no id guard of its own; the new id makes sure that
    // the index is read afresh.
    UpdateSelection(NewTriggerId());
    if (CConnectorOut* selected = Selected())
        selected->BusGetPolyStreamEndPoints(name, id, set);
}

REGISTER_COMPONENT_CLASS(CInstMultiplexer, CreateComponentOf<CInstMultiplexer>);
