/*
 * Routes one of several data inputs to a single output, for plain values as well as streams.
 * UpdateSelection reads and clamps the index on input 0, and many walks call it first so that
 * m_selected is current before a branch is taken from it. Changes of links rework the input list
 * and the common type m_type, then clamp the selection again. The plain walks are generated from a
 * table by macros; the stream walks are written out and use stored walk ids to run once, with
 * m_allocateId also telling whether offsets were handed out.
 */
#include "components/data/routing/InstSelector.h"

#include "components/data/routing/GrowingPins.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/InstCustom.h"
#include "model/PolyInitInfo.h"
#include "model/RunTimeId.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "sound/EngineMutex.h"

#include <algorithm>

namespace {

using CInputPins = TGrowingPins<CConnectorIn>;

} // namespace

// The typeId argument is ignored: the base gets kTypeId whatever the caller passes.
CInstSelector::CInstSelector(short /*typeId*/, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstRouting(kTypeId, engine, parent, x, y, ctInt), m_type(ctTemplate)
{
    QueueForInit();
}

CInstSelector::~CInstSelector() = default;

// ---- Selection and connector upkeep -------------------------------------------------------

CConnectorIn* CInstSelector::Selected() const
{
    // m_selected counts data inputs from 0, while input 0 is the index, hence the shift by one.
    return GetInput(m_selected + 1);
}

bool CInstSelector::IsStream() const
{
    return IsStreamConnectorType(m_type);
}

void CInstSelector::UpdateSelection(int id)
{
    // Leaves out the index input and the spare: with 5 inputs the data indices are 0 to 2, so last
    // is 2. With only 2 inputs last is -1; the outer max then turns it into 0, which picks the
    // spare.
    const int last = GetInputCount() - 3;
    CConnectorIn* index = GetInput(0);
    const int value = index ? index->GetInt(id) : 0;
    const int selected = std::max(std::min(value, last), 0);
    if (selected == m_selected)
        return;
    m_selected = selected;
    RedrawIfShown(*this);
}

void CInstSelector::GrowInputs()
{
    if (CInputPins(*this, m_inputs, m_reserve, kGrowingInputColumn).Grow(m_type))
        TrimInputs();
}

CConnectorIn* CInstSelector::GetInputForLink(short index)
{
    return CInputPins(*this, m_inputs, m_reserve, kGrowingInputColumn).ForLink(index, m_type);
}

void CInstSelector::TrimInputs()
{
    CInputPins(*this, m_inputs, m_reserve, kGrowingInputColumn).Trim(2, false);
}

void CInstSelector::RetypeConnectors()
{
    for (int i = 1; i < GetInputCount(); ++i)
        GetInput(i)->SetType(m_type);
    if (CConnectorOut* output = GetOutput(0))
        output->SetType(m_type);
}

void CInstSelector::ResetTypeWhenBare()
{
    CConnectorOut* output = GetOutput(0);
    // Links on the index input do not count here. The type is freed only when one data input is
    // left and neither it nor the output is linked.
    if (GetInputCount() == 2 && !GetInput(1)->HasLinks() && output && !output->HasLinks()) {
        m_type = ctTemplate;
        RetypeConnectors();
    }
}

void CInstSelector::OnInputLinksChanged(short index)
{
    // The order matters: growing comes before the type is taken over, trimming before
    // ResetTypeWhenBare, which tests for exactly two inputs, and the selection comes last because
    // its upper limit depends on the final count. An index value of 2 selects 2 with 5 inputs but
    // only 1 with 4.
    GrowInputs();
    if (index > 0) {
        // GrowInputs may have trimmed the list, so index can lie past its end; such an index
        // counts as Template and leaves m_type alone.
        const int source = index < GetInputCount() ? GetInput(index)->GetSourceType() : ctTemplate;
        if (m_type == ctTemplate && source != ctTemplate && source != ctNone)
            m_type = source;
    }
    RetypeConnectors();
    TrimInputs();
    ResetTypeWhenBare();
    UpdateSelection(NewTriggerId());
}

void CInstSelector::OnOutputLinksChanged(short /*index*/)
{
    CConnectorOut* output = GetOutput(0);
    const int linked = output ? output->GetLinkedInputType(NewTriggerId()) : ctTemplate;
    // The output decides the type only while no input has done so; a far end that is itself
    // Template or has no type settles nothing.
    if (m_type == ctTemplate && linked != ctTemplate && linked != ctNone) {
        m_type = linked;
        RetypeConnectors();
    }
    ResetTypeWhenBare();
    UpdateSelection(NewTriggerId());
    // RetypeConnectors also gives the spare the common type, so the spare is set back to Template
    // afterwards.
    m_inputs.back()->SetType(ctTemplate);
}

void CInstSelector::ApplyStreamType(int id, int type)
{
    // Stops before the last input, so the spare keeps its type: with 5 inputs, 1 to 3 are changed.
    for (int i = 1; i + 1 < GetInputCount(); ++i) {
        GetInput(i)->SetType(type);
        GetInput(i)->SetInOutType(id, type);
    }
    if (CConnectorOut* output = GetOutput(0))
        output->SetType(type);
    m_type = type;
}

void CInstSelector::Initialise()
{
    UpdateSelection(NewTriggerId());
}

// ---- Saved data ------------------------------------------------------------------------------

void CInstSelector::SaveData(CArchive& ar)
{
    // Only data inputs are counted, without the index and the spare: 5 inputs are saved as 3.
    // LoadData must read the count and the type in this same order.
    ar << (GetInputCount() - 2) << m_type;
}

void CInstSelector::LoadData(CArchive& ar, WORD /*version*/)
{
    const int count = ReadConnectorCount(ar);
    m_type = ReadConnectorType(ar);
    CInputPins pins(*this, m_inputs, m_reserve, kGrowingInputColumn);
    // Appends to the inputs the constructor left: a count of 3 on top of the index and one spare
    // gives 5 again. The loop ends early if an input cannot be appended.
    for (int k = 0; k < count && pins.AppendNew(ctTemplate); ++k) {
    }
    RetypeConnectors();
    m_inputs.back()->SetType(ctTemplate);
}

// ---- Drawing ---------------------------------------------------------------------------------

void CInstSelector::DrawInside(Gdiplus::Graphics& g, const PointF& position, float zoom)
{
    // Each step of the index adds 2 to the y of the left end: index 0 starts at 5, index 2 at 9.
    DrawPinToPinLine(*this, g, position, zoom, PointF(0.0f, 5.0f + 2.0f * static_cast<float>(m_selected)),
                     PointF(6.0f, 3.0f));
}

// ---- Plain walks -------------------------------------------------------------------------------

// The rules of the selector column of RelayOperations.inc.
#define QM_SELECTOR_PULL_BODY(result, name, refreshId, ...)                                                            \
    {                                                                                                                  \
        UpdateSelection(refreshId);                                                                                    \
        CConnectorIn* selected = Selected();                                                                           \
        if (!selected)                                                                                                 \
            return RelayNeutral<result>();                                                                             \
        return selected->name QM_RELAY_CONNECTOR_ARGS(__VA_ARGS__);                                                    \
    }
// Reads the index under the id of the walk itself, then hands the same arguments to the selected
// input.
#define QM_SELECTOR_Pull(result, name, ...)                                                                            \
    result CInstSelector::R2L_##name QM_RELAY_UNUSED_PARAMS(__VA_ARGS__)                                               \
        QM_SELECTOR_PULL_BODY(result, name, id, __VA_ARGS__)
// Differs from Pull only in reading the index under a new id; the forwarded call keeps the
// arguments of the walk.
#define QM_SELECTOR_Fresh(result, name, ...)                                                                           \
    result CInstSelector::R2L_##name QM_RELAY_UNUSED_PARAMS(__VA_ARGS__)                                               \
        QM_SELECTOR_PULL_BODY(result, name, NewTriggerId(), __VA_ARGS__)
// Reaches the data inputs and the spare whatever the selection is. The body returns nothing, so
// the table can use this rule only for walks with a void result.
#define QM_SELECTOR_Fan(result, name, ...)                                                                             \
    result CInstSelector::R2L_##name QM_RELAY_UNUSED_PARAMS(__VA_ARGS__)                                               \
    {                                                                                                                  \
        for (int i = 1; i < GetInputCount(); ++i)                                                                      \
            GetInput(i)->name QM_RELAY_CONNECTOR_ARGS(__VA_ARGS__);                                                    \
    }
// A push that arrives on the index input never passes, since m_selected + 1 is at least 1.
#define QM_SELECTOR_Push(result, name, ...)                                                                            \
    result CInstSelector::L2R_##name QM_RELAY_INSTANCE_PARAMS(__VA_ARGS__)                                             \
    {                                                                                                                  \
        UpdateSelection(id);                                                                                           \
        CConnectorOut* out = GetOutput(0);                                                                             \
        if (index != m_selected + 1 || !out)                                                                           \
            return RelayNeutral<result>();                                                                             \
        return out->name QM_RELAY_CONNECTOR_ARGS(__VA_ARGS__);                                                         \
    }
#define QM_SELECTOR_Own(...)
#define QM_SELECTOR_Base(...)
// The word in the selector column is pasted onto QM_SELECTOR_ to pick one of the rules above, so a
// new word in that column needs a macro here too.
#define QM_RELAY_R2L(name, result, base, module, input, output, link, selector, multiplexer, ...)                      \
    QM_SELECTOR_##selector(result, name, __VA_ARGS__)
#define QM_RELAY_L2R(name, result, base, module, input, output, link, selector, multiplexer, ...)                      \
    QM_SELECTOR_##selector(result, name, __VA_ARGS__)
#define QM_SLOT(...)
#define QM_EVENT_SLOT
#include "model/RelayOperations.inc"
#undef QM_SELECTOR_PULL_BODY
#undef QM_SELECTOR_Pull
#undef QM_SELECTOR_Fresh
#undef QM_SELECTOR_Fan
#undef QM_SELECTOR_Push
#undef QM_SELECTOR_Own
#undef QM_SELECTOR_Base

void CInstSelector::R2L_SetCapture(int id, CLink* /*link*/, short /*index*/)
{
    UpdateSelection(id);
    if (CConnectorIn* selected = Selected())
        selected->SetCapture(id);
}

void CInstSelector::R2L_BusCompile(const CString& name, int id, int stage, BYTE* code, int& position, short /*index*/)
{
    // Uses the selection as it stands; the index is not read again here.
    if (CConnectorIn* selected = Selected())
        selected->BusCompile(name, id, stage, code, position);
}

void CInstSelector::L2R_OffsetChange(int id, CInst* component, short index)
{
    UpdateSelection(id);
    CConnectorOut* output = GetOutput(0);
    // UpdateIfChanged has to be tested last because it stores the id. Otherwise a walk that came
    // first through an unselected input would use the id up, and its arrival on the selected input
    // would be dropped.
    if (index != m_selected + 1 || !output || !UpdateIfChanged(id, m_offsetChangeId))
        return;
    output->OffsetChange(id, component);
}

void CInstSelector::T_Event(CTimedEventBase* event, short index)
{
    // A timed event brings no walk id, so the index is read under a new one.
    UpdateSelection(NewTriggerId());
    if (CConnectorOut* output = GetOutput(0); output && index == m_selected + 1)
        output->SendTimedEvent(event);
}

void CInstSelector::L2R_TriggerId(int id, short index)
{
    // Must be taken before UpdateSelection, which overwrites m_selected; the comparison below is
    // how a change of index is noticed.
    const int before = m_selected;
    UpdateSelection(id);
    CConnectorOut* output = GetOutput(0);
    if (!output)
        return;
    if (index != 0) {
        if (index == m_selected + 1)
            output->Trigger(id);
        return;
    }
    if (m_selected == before)
        return;
    // The output now stands for another input, so this goes out as a trigger of its own with a new
    // id.
    output->Trigger(NewTriggerId());
    if (!GetEngine())
        return;
    RedrawIfShown(*this);
    // m_allocateId stays -1 until a stream walk has handed out offsets; before that there is
    // nothing to re-link.
    if (!IsStream() || m_allocateId < 0)
        return;
    output->OffsetChange(id, this);
    if (IsEngineChanging(*this))
        return;
    // Held until the function returns, so the re-link runs entirely under the engine lock.
    CEngineLock lock;
    output->ReLink(NewTriggerId());
}

// ---- Stream code -------------------------------------------------------------------------------

void CInstSelector::R2L_AllocateOffsets(int id, int& offset, short /*index*/)
{
    // The type is tested first so that a walk in a plain type does not store its id and make
    // m_allocateId look allocated. All data inputs get their slots, not just the selected one, so
    // a later change of index can simply point to another slot.
    if (!IsStream() || !UpdateIfChanged(id, m_allocateId))
        return;
    for (int i = 1; i < GetInputCount(); ++i)
        GetInput(i)->AllocateOffsets(id, offset);
}

void CInstSelector::R2L_InitData(int id, CMonoSoundProcess* process, short /*index*/)
{
    // Stands before the guard, so the sound process is taken over in plain types and on repeated
    // visits too.
    SetSoundProcess(process);
    if (!IsStream() || !UpdateIfChanged(id, m_initDataId))
        return;
    UpdateSelection(NewTriggerId());
    for (int i = 1; i < GetInputCount(); ++i)
        GetInput(i)->InitData(id, process);
}

void CInstSelector::R2L_InitSound(int id, CPolyInitInfo* info, short /*index*/)
{
    if (!IsStream() || !UpdateIfChanged(id, m_initSoundId))
        return;
    UpdateSelection(NewTriggerId());
    CConnectorIn* selected = Selected();
    // The selected branch goes first and is the only one reached in the first pass. Later passes
    // also initialise the other inputs, with poly switched off for them and then restored, because
    // the caller goes on using the same info.
    if (selected)
        selected->InitSound(id, info);
    if (info && info->firstPass)
        return;
    // Only the selected branch lists envelopes for the voices.
    const bool collecting = info && info->poly;
    if (info)
        info->poly = false;
    for (int i = 1; i < GetInputCount(); ++i)
        if (GetInput(i) != selected)
            GetInput(i)->InitSound(id, info);
    if (info)
        info->poly = collecting;
}

void CInstSelector::R2L_Compile(int id, int stage, BYTE* code, int& position, short /*index*/)
{
    // The range test protects the index into m_compileIds. One id is kept per stage, so stages 0
    // and 1 of the same walk both run, while a second visit in stage 1 returns at once.
    if (!IsStream() || stage < 0 || stage >= 4 || !UpdateIfChanged(id, m_compileIds[stage]))
        return;
    if (stage == 2) {
        const int before = m_selected;
        UpdateSelection(id);
        // Receivers hold the offset of the earlier source, so they are told before the newly
        // selected branch is compiled.
        if (m_selected != before)
            if (CConnectorOut* output = GetOutput(0))
                output->OffsetChange(id, this);
    }
    if (CConnectorIn* selected = Selected())
        selected->Compile(id, stage, code, position);
}

int CInstSelector::R2L_GetOffset(int id, short /*index*/)
{
    UpdateSelection(NewTriggerId());
    CConnectorIn* selected = Selected();
    return selected ? selected->GetOffset(id) : 0;
}

void CInstSelector::L2R_ReLink(int id, short /*index*/)
{
    // The id is stored even when a later condition stops the walk, so a repeat with the same id
    // does nothing.
    if (!UpdateIfChanged(id, m_relinkId) || m_allocateId < 0 || !GetEngine() || IsEngineChanging(*this))
        return;
    if (CConnectorOut* output = GetOutput(0)) {
        output->OffsetChange(id, this);
        output->ReLink(id);
    }
}

bool CInstSelector::L2R_StreamIsActive(int id, short /*index*/)
{
    // A repeated visit gets the stored answer instead of following the output again.
    if (!UpdateIfChanged(id, m_streamActiveId))
        return m_streamActive;
    CConnectorOut* output = GetOutput(0);
    m_streamActive = output && output->StreamIsActive(id);
    return m_streamActive;
}

void CInstSelector::R2L_SetInOutType(int id, int type, short /*index*/)
{
    // The id is used up even if the type is then refused for belonging to another stream family
    // than the output's present type.
    if (!UpdateIfChanged(id, m_lastId))
        return;
    CConnectorOut* output = GetOutput(0);
    if (output && IsSameStreamFamily(output->GetType(), type))
        ApplyStreamType(id, type);
}

void CInstSelector::L2R_GetPolyStreamEndPoints(int id, PolyStreamEndPointSet& set, short /*index*/)
{
    // Shares m_endPointsId with the walk from the other side. Each of them goes on in both
    // directions, so a walk that comes back through another connector ends here.
    if (!IsStream() || !UpdateIfChanged(id, m_endPointsId))
        return;
    if (CConnectorOut* output = GetOutput(0))
        output->GetPolyStreamEndPoints(id, set);
    for (int i = 1; i < GetInputCount(); ++i)
        GetInput(i)->GetPolyStreamEndPoints(id, set);
}

void CInstSelector::R2L_GetPolyStreamEndPoints(int id, PolyStreamEndPointSet& set, short /*index*/)
{
    if (!IsStream() || !UpdateIfChanged(id, m_endPointsId))
        return;
    for (int i = 1; i < GetInputCount(); ++i)
        GetInput(i)->GetPolyStreamEndPoints(id, set);
    if (CConnectorOut* output = GetOutput(0))
        output->GetPolyStreamEndPoints(id, set);
}

void CInstSelector::R2L_BusGetPolyStreamEndPoints(const CString& name, int id, PolyStreamEndPointSet& set,
                                                  short /*index*/)
{
    // Unlike the walk without a name, this one does not ask whether the current type is a stream.
    if (!UpdateIfChanged(id, m_endPointsId))
        return;
    for (int i = 1; i < GetInputCount(); ++i)
        GetInput(i)->BusGetPolyStreamEndPoints(name, id, set);
    if (CConnectorOut* output = GetOutput(0))
        output->BusGetPolyStreamEndPoints(name, id, set);
}

void CInstSelector::L2R_BusGetPolyStreamEndPoints(const CString& name, int id, PolyStreamEndPointSet& set,
                                                  short /*index*/)
{
    // Goes on towards the output only and neither tests nor stores m_endPointsId.
    if (CConnectorOut* output = GetOutput(0))
        output->BusGetPolyStreamEndPoints(name, id, set);
}

REGISTER_COMPONENT_CLASS(CInstSelector, CreateComponentOf<CInstSelector>);
