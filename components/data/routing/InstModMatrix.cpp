#include "components/data/routing/InstModMatrix.h"

#include "components/data/GrowingBody.h"
#include "components/data/ports/ValueTextForms.h"
#include "components/data/routing/GrowingPins.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorType.h"
#include "model/PrimitiveSymbol.h"
#include "model/RunTimeId.h"
#include "sound/DataBlockLayout.h"
#include "sound/EngineMutex.h"
#include "sound/PolyInitInfo.h"
#include "sound/RoutineLinker.h"

#include <algorithm>

namespace {

constexpr short kInputColumn = 0;
constexpr short kOutputColumn = 6;
constexpr int kSlotBytes = 16;
// The zero vector the unrouted outputs are cleared from.
constexpr int kZeroVector = 4096;
static_assert(kZeroVector + 16 <= DataBlock::ZeroArea + 4112, "the zero vector lies in the zero area");

// Second opcode bytes of the SSE forms with a [ebp + disp32] operand (ModRM 0x85).
constexpr BYTE kLoad = 0x28;  // movaps xmm0, [ebp + disp32]
constexpr BYTE kStore = 0x29; // movaps [ebp + disp32], xmm0
constexpr BYTE kAdd = 0x58;   // addps xmm0, [ebp + disp32]
constexpr BYTE kOr = 0x56;    // orps xmm0, [ebp + disp32]

void AppendLaneOperation(BYTE opcode, int displacement, BYTE* code, int& position)
{
    const DWORD d = static_cast<DWORD>(displacement);
    const BYTE bytes[7] = {0x0F,
                           opcode,
                           0x85,
                           static_cast<BYTE>(d),
                           static_cast<BYTE>(d >> 8),
                           static_cast<BYTE>(d >> 16),
                           static_cast<BYTE>(d >> 24)};
    AppendRoutineCode(code, position, bytes, sizeof bytes);
}

bool IsMixableStream(int type)
{
    return IsConnectorTypeOfClass(type, ctcFloatStream) || IsConnectorTypeOfClass(type, ctcBooleanStream);
}

// One side's growth: an empty reserve gives a new spare when the last
// connector has a link (or always when forced); otherwise the parked
// connectors up to the highest one with a link (all when forced) come back
// in order, and a new spare follows when the last one has a link.
template <class C>
void GrowSide(CInst& owner, std::vector<std::unique_ptr<C>>& list, std::vector<std::unique_ptr<C>>& reserve,
              short column, bool forced, int type)
{
    TGrowingPins<C> pins(owner, list, reserve, column);
    if (reserve.empty()) {
        if (forced || pins.LastHasLinks()) {
            list.back()->SetType(type);
            pins.AppendNew(ctTemplate);
        }
        return;
    }
    int upTo = forced ? static_cast<int>(reserve.size()) - 1 : -1;
    for (int k = static_cast<int>(reserve.size()) - 1; k >= 0 && upTo < 0; --k)
        if (reserve[static_cast<std::size_t>(k)]->HasLinks())
            upTo = k;
    for (int k = 0; k <= upTo; ++k)
        pins.RestoreFirst(type);
    if (forced || pins.LastHasLinks()) {
        if (!reserve.empty())
            pins.RestoreFirst(ctTemplate);
        else
            pins.AppendNew(ctTemplate);
    }
}

const std::vector<int> kNoRoutes;

} // namespace

CInstModMatrix::CInstModMatrix(short /*typeId*/, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(kTypeId, engine, parent, x, y), m_outputType(ctTemplate), m_inputType(ctTemplate), m_loadedType(ctTemplate)
{
    if (GetInputCount() == 0)
        AddInput(std::make_unique<CConnectorIn>(this, 0, kInputColumn, GrowingPinRow(0)))->SetType(ctString);
    if (GetInputCount() == 1)
        AddInput(std::make_unique<CConnectorIn>(this, 1, kInputColumn, GrowingPinRow(1)))->SetType(ctTemplate);
    if (GetOutputCount() == 0)
        AddOutput(std::make_unique<CConnectorOut>(this, 0, kOutputColumn, GrowingPinRow(0)))->SetType(ctTemplate);
    ResetRouting();
}

CInstModMatrix::~CInstModMatrix() = default;

bool CInstModMatrix::IsStream() const
{
    return IsStreamConnectorType(m_outputType);
}

// ---- Routing --------------------------------------------------------------------------------

void CInstModMatrix::ResetRouting()
{
    m_destinations.assign(static_cast<std::size_t>(std::max(0, GetInputCount() - 2)), {});
    m_sources.assign(static_cast<std::size_t>(std::max(0, GetOutputCount() - 1)), {});
    m_dirty = true;
}

void CInstModMatrix::ParseRouting(const CString& text)
{
    ResetRouting();
    const CStringVector pieces = ValueText::SplitList(text);
    const int inputs = static_cast<int>(m_destinations.size());
    const int outputs = static_cast<int>(m_sources.size());
    for (std::size_t k = 0; k + 1 < pieces.size(); k += 2) {
        const int a = ValueText::ReadInteger(pieces[k]);
        const int b = ValueText::ReadInteger(pieces[k + 1]);
        if (a < 0 || a >= inputs || b < 0 || b >= outputs)
            continue;
        m_destinations[static_cast<std::size_t>(a)].push_back(b);
        m_sources[static_cast<std::size_t>(b)].push_back(a);
    }
    m_dirty = false;
}

void CInstModMatrix::UpdateRouting(int id)
{
    CConnectorIn* routing = GetInput(0);
    const CString text = routing ? routing->GetString(id) : CString();
    ParseRouting(text);
    if (text == m_text)
        return;
    m_text = text;
    RedrawIfShown(*this);
}

const std::vector<int>& CInstModMatrix::GetDestinations(int input) const
{
    return input >= 0 && input < static_cast<int>(m_destinations.size()) ? m_destinations[input] : kNoRoutes;
}

const std::vector<int>& CInstModMatrix::GetSources(int output) const
{
    return output >= 0 && output < static_cast<int>(m_sources.size()) ? m_sources[output] : kNoRoutes;
}

// ---- Connector upkeep -----------------------------------------------------------------------

void CInstModMatrix::GrowInputs(bool forced)
{
    GrowSide(*this, m_inputs, m_inReserve, kInputColumn, forced, m_inputType);
}

void CInstModMatrix::GrowOutputs(bool forced)
{
    GrowSide(*this, m_outputs, m_outReserve, kOutputColumn, forced, m_inputType);
}

void CInstModMatrix::GrowConnectors(bool forced)
{
    GrowInputs(forced);
    GrowOutputs(forced);
}

CConnectorIn* CInstModMatrix::GetInputForLink(short index)
{
    if (index < 0 || index >= kMostGrowingPins)
        return nullptr;
    while (index >= GetInputCount() - 1)
        GrowInputs(true);
    return GetInput(index);
}

CConnectorOut* CInstModMatrix::GetOutputForLink(short index)
{
    if (index < 0 || index >= kMostGrowingPins)
        return nullptr;
    while (index >= GetOutputCount() - 1)
        GrowOutputs(true);
    return GetOutput(index);
}

void CInstModMatrix::TrimConnectors()
{
    TGrowingPins<CConnectorIn>(*this, m_inputs, m_inReserve, kInputColumn).Trim(2, true);
    TGrowingPins<CConnectorOut>(*this, m_outputs, m_outReserve, kOutputColumn).Trim(1, true);
}

void CInstModMatrix::RetypeConnectors()
{
    if (!IsMixableStream(m_outputType) && m_outputType != ctTemplate && m_outputType != ctNone) {
        m_outputType = ctStream;
        m_inputType = ctStream;
    }
    for (int i = 1; i < GetInputCount(); ++i)
        GetInput(i)->SetType(m_inputType);
    for (int j = 0; j < GetOutputCount(); ++j)
        GetOutput(j)->SetType(m_outputType);
}

void CInstModMatrix::ResetTypesWhenBare()
{
    if (GetInputCount() == 2 && GetOutputCount() == 1 && !GetInput(1)->HasLinks() && !GetOutput(0)->HasLinks()) {
        m_outputType = ctTemplate;
        m_inputType = ctTemplate;
        RetypeConnectors();
    }
}

void CInstModMatrix::OnInputLinksChanged(short index)
{
    GrowConnectors(false);
    if (index == 0 && !GetInput(0)->HasLinks())
        ResetRouting();
    const int source =
        index >= 0 && index < GetInputCount() ? GetInput(index)->GetSourceType() : static_cast<int>(ctTemplate);
    if (m_outputType == ctTemplate && source != ctTemplate && source != ctNone) {
        m_outputType = source;
        m_inputType = source;
    }
    if (source == ctTemplate && GetInputCount() > 2) {
        m_outputType = m_loadedType;
        m_inputType = m_loadedType;
    }
    RetypeConnectors();
    TrimConnectors();
    ResetTypesWhenBare();
    UpdateRouting(NewTriggerId());
}

void CInstModMatrix::OnOutputLinksChanged(short index)
{
    GrowConnectors(false);
    const int linked = index >= 0 && index < GetOutputCount() ? GetOutput(index)->GetLinkedInputType(NewTriggerId())
                                                              : static_cast<int>(ctTemplate);
    if (m_inputType == ctTemplate && linked != ctTemplate && linked != ctNone)
        m_inputType = linked;
    RetypeConnectors();
    TrimConnectors();
    ResetTypesWhenBare();
    UpdateRouting(NewTriggerId());
}

void CInstModMatrix::ApplyStreamType(int id, int type)
{
    for (int i = 1; i + 1 < GetInputCount(); ++i) {
        GetInput(i)->SetType(type);
        GetInput(i)->SetInOutType(id, type);
    }
    for (int j = 0; j + 1 < GetOutputCount(); ++j)
        GetOutput(j)->SetType(type);
    m_outputType = type;
    m_inputType = type;
}

// ---- Triggers and saved data ------------------------------------------------------------------

void CInstModMatrix::L2R_TriggerId(int id, short index)
{
    if (index != 0)
        return;
    const CString before = m_text;
    UpdateRouting(id);
    if (m_text == before)
        return;
    if (GetEngine() && m_offsetsAllocated && !IsEngineChanging(*this) && IsStream()) {
        for (int j = 0; j < GetOutputCount(); ++j) {
            GetOutput(j)->OffsetChange(id, this);
            CEngineLock lock;
            GetOutput(j)->ReLink(id);
        }
    }
    RedrawIfShown(*this);
}

void CInstModMatrix::SaveData(CArchive& ar)
{
    ar << m_inputType << (GetInputCount() - 2) << (GetOutputCount() - 1) << m_text;
}

void CInstModMatrix::LoadData(CArchive& ar, WORD /*version*/)
{
    const int type = ReadConnectorType(ar);
    const int inputs = ReadConnectorCount(ar);
    const int outputs = ReadConnectorCount(ar);
    CString text;
    ar >> text;
    m_outputType = m_inputType = m_loadedType = type;
    TGrowingPins<CConnectorIn> in(*this, m_inputs, m_inReserve, kInputColumn);
    for (int k = 0; k < inputs && in.AppendNew(ctTemplate); ++k) {
    }
    TGrowingPins<CConnectorOut> out(*this, m_outputs, m_outReserve, kOutputColumn);
    for (int k = 0; k < outputs && out.AppendNew(m_outputType); ++k) {
    }
    RetypeConnectors();
    m_inputs.back()->SetType(ctTemplate);
    m_outputs.back()->SetType(ctTemplate);
    m_text = text;
    ParseRouting(m_text);
}

// ---- Drawing ----------------------------------------------------------------------------------

RectF CInstModMatrix::GetRect(float zoom)
{
    return GrowingComponentRect(*this, zoom);
}

RectF CInstModMatrix::GetLabelRect(const PointF& position)
{
    return GrowingComponentLabelRect(position);
}

void CInstModMatrix::DrawAt(Gdiplus::Graphics& g, const PointF& position, float zoom, int /*value*/)
{
    if (zoom == 0.0f)
        return;
    DrawGrowingBody(*this, g, position, zoom, m_symbol ? m_symbol->GetTitle() : GetName());
    DrawRoutes(g, position, zoom);
    DrawConnectorsAt(g, position, zoom, false);
    DrawLabel(g, position, zoom);
}

void CInstModMatrix::DrawRoutes(Gdiplus::Graphics& g, const PointF& position, float zoom)
{
    if (m_dirty)
        UpdateRouting(NewTriggerId());
    for (std::size_t a = 0; a < m_destinations.size(); ++a)
        for (int b : m_destinations[a])
            DrawPinToPinLine(*this, g, position, zoom, PointF(0.0f, 5.0f + 2.0f * static_cast<float>(a)),
                             PointF(6.0f, 3.0f + 2.0f * static_cast<float>(b)));
}

// ---- Stream code ------------------------------------------------------------------------------

void CInstModMatrix::R2L_AllocateOffsets(int id, int& offset, short /*index*/)
{
    if (!IsStream() || !UpdateIfChanged(id, m_allocateId))
        return;
    m_outOffsets.clear();
    for (int j = 0; j < GetOutputCount(); ++j) {
        m_outOffsets.push_back(offset);
        offset += kSlotBytes;
    }
    for (int i = 1; i < GetInputCount(); ++i)
        GetInput(i)->AllocateOffsets(id, offset);
    m_offsetsAllocated = true;
}

int CInstModMatrix::R2L_GetOffset(int /*id*/, short index)
{
    return index >= 0 && index < static_cast<int>(m_outOffsets.size()) ? m_outOffsets[index] : 0;
}

void CInstModMatrix::R2L_InitData(int id, CMonoSoundProcess* process, short /*index*/)
{
    SetSoundProcess(process);
    if (!IsStream() || !UpdateIfChanged(id, m_initDataId))
        return;
    for (int i = 1; i + 1 < GetInputCount(); ++i)
        GetInput(i)->InitData(id, process);
}

void CInstModMatrix::R2L_InitSound(int id, CPolyInitInfo* info, short index)
{
    if (!IsStream())
        return;
    EnsureRoutesFit();
    const std::vector<int>& sources = GetSources(index);
    for (int i = 1; i + 1 < GetInputCount(); ++i) {
        if (!info || std::find(sources.begin(), sources.end(), i - 1) != sources.end()) {
            GetInput(i)->InitSound(id, info);
            continue;
        }
        if (info->firstPass)
            continue;
        // Inputs this output does not hear list no envelopes for its voices.
        const bool collecting = info->poly;
        info->poly = false;
        GetInput(i)->InitSound(id, info);
        info->poly = collecting;
    }
}

void CInstModMatrix::EnsureRoutesFit()
{
    if (m_destinations.size() != static_cast<std::size_t>(std::max(0, GetInputCount() - 2))
        || m_sources.size() != static_cast<std::size_t>(std::max(0, GetOutputCount() - 1)))
        ParseRouting(m_text);
}

void CInstModMatrix::R2L_Compile(int id, int stage, BYTE* code, int& position, short /*index*/)
{
    if (!IsStream() || stage < 0 || stage >= 4 || !UpdateIfChanged(id, m_compileIds[stage]))
        return;
    EnsureRoutesFit();
    for (std::size_t a = 0; a < m_destinations.size(); ++a)
        if (!m_destinations[a].empty())
            GetInput(static_cast<int>(a) + 1)->Compile(id, stage, code, position);
    const BYTE mix = IsConnectorTypeOfClass(m_outputType, ctcBooleanStream) ? kOr : kAdd;
    // An output without an offset of this generation has no slot to write.
    const std::size_t placed = std::min(m_sources.size(), m_outOffsets.size());
    for (std::size_t j = 0; j < placed; ++j) {
        const std::vector<int>& sources = m_sources[j];
        if (sources.empty())
            continue;
        for (std::size_t k = 0; k < sources.size(); ++k)
            AppendLaneOperation(k == 0 ? kLoad : mix, GetInput(sources[k] + 1)->GetOffset(id), code, position);
        AppendLaneOperation(kStore, R2L_GetOffset(id, static_cast<short>(j)), code, position);
    }
    if (stage != 1)
        return;
    bool zeroLoaded = false;
    for (std::size_t j = 0; j < placed; ++j) {
        if (!m_sources[j].empty())
            continue;
        if (!zeroLoaded)
            AppendLaneOperation(kLoad, kZeroVector, code, position);
        zeroLoaded = true;
        AppendLaneOperation(kStore, R2L_GetOffset(id, static_cast<short>(j)), code, position);
    }
}

void CInstModMatrix::L2R_ReLink(int id, short /*index*/)
{
    if (!UpdateIfChanged(id, m_relinkId))
        return;
    EnsureRoutesFit();
    for (std::size_t j = 0; j < m_sources.size(); ++j) {
        if (m_sources[j].empty())
            continue;
        GetOutput(static_cast<int>(j))->OffsetChange(id, this);
        GetOutput(static_cast<int>(j))->ReLink(id);
    }
}

bool CInstModMatrix::L2R_StreamIsActive(int id, short /*index*/)
{
    if (!UpdateIfChanged(id, m_streamActiveId))
        return m_streamActive;
    m_streamActive = false;
    for (int j = 0; j < GetOutputCount() && !m_streamActive; ++j)
        m_streamActive = GetOutput(j)->StreamIsActive(id);
    return m_streamActive;
}

void CInstModMatrix::R2L_SetInOutType(int id, int type, short /*index*/)
{
    if (!UpdateIfChanged(id, m_lastId))
        return;
    if (IsSameStreamFamily(GetOutput(0)->GetType(), type))
        ApplyStreamType(id, type);
}

void CInstModMatrix::L2R_GetPolyStreamEndPoints(int id, PolyStreamEndPointSet& set, short /*index*/)
{
    if (!IsStream() || !UpdateIfChanged(id, m_endPointsId))
        return;
    for (int j = 0; j < GetOutputCount(); ++j)
        GetOutput(j)->GetPolyStreamEndPoints(id, set);
    for (int i = 1; i < GetInputCount(); ++i)
        GetInput(i)->GetPolyStreamEndPoints(id, set);
}

void CInstModMatrix::R2L_GetPolyStreamEndPoints(int id, PolyStreamEndPointSet& set, short /*index*/)
{
    if (!IsStream() || !UpdateIfChanged(id, m_endPointsId))
        return;
    for (int i = 1; i < GetInputCount(); ++i)
        GetInput(i)->GetPolyStreamEndPoints(id, set);
    for (int j = 0; j < GetOutputCount(); ++j)
        GetOutput(j)->GetPolyStreamEndPoints(id, set);
}

REGISTER_COMPONENT_CLASS(CInstModMatrix, CreateComponentOf<CInstModMatrix>);
