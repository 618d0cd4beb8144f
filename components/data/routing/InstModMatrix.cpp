/*
 * Keeps a table of routes between growing rows of inputs and outputs and turns it into SSE code
 * that mixes four-lane slots. Link changes and loading settle connector counts and types before
 * they parse the routing text, because the parser drops pairs outside the present counts. For
 * streams, R2L_AllocateOffsets places the output slots, R2L_Compile lets the routed inputs write
 * their code and appends the mixing, and R2L_GetOffset tells consumers where to read. The ids
 * given to UpdateIfChanged let a walk that arrives through several connectors do its work once,
 * and m_routesLock covers replacing the text and tables.
 */
#include "components/data/routing/InstModMatrix.h"

#include "asm/AsmEncodingTable.h"
#include "asm/CAsmEncoder.h"
#include "asm/DataBlockLayout.h"
#include "asm/IAsmEmitter.h"
#include "asm/RoutineLinker.h"
#include "components/data/ports/ValueTextForms.h"
#include "components/data/routing/GrowingPins.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorType.h"
#include "model/PolyInitInfo.h"
#include "model/RunTimeId.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "sound/EngineMutex.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

namespace {

// Four 32-bit lanes. movaps faults on an address that is not a multiple of 16, so the step of 16
// keeps each slot as well aligned as the first.
constexpr int kSlotBytes = 16;
// The zero vector the unrouted outputs are cleared from.
constexpr int kZeroVector = 4096;
static_assert(kZeroVector + 16 <= DataBlock::ZeroArea + 4112, "the zero vector lies in the zero area");

// The lane operations, each with xmm0 and [ebp + disp32], as the
// assembler's instruction table encodes them.
struct LaneOperation {
    std::string_view mnemonic;
    // Tells load from store: both are movaps and differ only in which operand is the memory.
    AsmForm form;
};
constexpr LaneOperation kLoad = {"movaps", AsmForm::Xmm_XmmM};  // movaps xmm0, [ebp + disp32]
constexpr LaneOperation kStore = {"movaps", AsmForm::XmmM_Xmm}; // movaps [ebp + disp32], xmm0
constexpr LaneOperation kAdd = {"addps", AsmForm::Xmm_XmmM};    // addps xmm0, [ebp + disp32]
constexpr LaneOperation kOr = {"orps", AsmForm::Xmm_XmmM};      // orps xmm0, [ebp + disp32]

// The bytes of one instruction, gathered so that the routine takes the
// whole instruction or none of it. The operands name no variable, symbol
// or label, so the fields that the assembler patches later never come.
class CInstructionBytes : public IAsmEmitter {
public:
    void EmitByte(BYTE value) override { m_bytes.push_back(value); }
    void EmitDword(DWORD value) override
    {
        // Lowest byte first, as x86 expects: a displacement of 4096 (0x1000) goes out as 00 10 00
        // 00.
        for (int k = 0; k < 4; ++k)
            EmitByte(static_cast<BYTE>(value >> (8 * k)));
    }
    void EmitQword(DWORD low, DWORD high) override
    {
        EmitDword(low);
        EmitDword(high);
    }
    void EmitVariableRef(std::string_view /*name*/, LONG addend) override { EmitDword(static_cast<DWORD>(addend)); }
    void EmitSymbolRef32(std::string_view /*name*/, LONG addend) override { EmitDword(static_cast<DWORD>(addend)); }
    void EmitSymbolRef64(std::string_view /*name*/, LONG addend) override { EmitQword(static_cast<DWORD>(addend), 0); }
    void EmitLabelRef(std::string_view /*label*/) override { EmitDword(0); }
    int GetVariableElementSize(std::string_view /*name*/) const override { return 0; }

    const std::vector<BYTE>& Bytes() const { return m_bytes; }

private:
    std::vector<BYTE> m_bytes;
};

// Looks up the table row for the mnemonic and operand form, encodes it into a local buffer and
// then appends the finished bytes at position. The result depends on xmm0 being handled in
// sequence, so calls must be made in execution order.
void AppendLaneOperation(const LaneOperation& operation, int displacement, BYTE* code, int& position)
{
    const std::span<const AsmEncoding> forms = FindMnemonicForms(operation.mnemonic);
    const auto row =
        std::find_if(forms.begin(), forms.end(), [&](const AsmEncoding& form) { return form.form == operation.form; });
    // Without a matching row nothing is appended and position stays where it was.
    if (row == forms.end())
        return;
    CInstructionBytes bytes;
    CAsmEncoder encoder(&bytes);
    encoder.ResetStatement();
    // A store names the memory operand first.
    if (operation.form == AsmForm::XmmM_Xmm)
        encoder.SetRegister2("xmm0");
    else
        encoder.SetRegister1("xmm0");
    // The memory operand is ebp plus a displacement given as decimal text, "4096" for the zero
    // vector.
    encoder.BeginMemory();
    encoder.SetBase("ebp");
    encoder.SetDisplacement(std::to_string(displacement));
    encoder.Encode(*row);
    AppendRoutineCode(code, position, bytes.Bytes().data(), static_cast<DWORD>(bytes.Bytes().size()));
}

// The two stream classes that one lane operation can combine directly: addps for floats, orps for
// boolean masks. RetypeConnectors turns other set types into ctStream.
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
            // The old spare becomes a data connector and takes the real type; the connector
            // appended behind it is the new, still untyped spare.
            list.back()->SetType(type);
            pins.AppendNew(ctTemplate);
        }
        return;
    }
    // Index of the last parked connector to bring back, -1 for none. The search runs from the top,
    // so with three parked and a link on the middle one it stops at 1.
    int upTo = forced ? static_cast<int>(reserve.size()) - 1 : -1;
    for (int k = static_cast<int>(reserve.size()) - 1; k >= 0 && upTo < 0; --k)
        if (reserve[static_cast<std::size_t>(k)]->HasLinks())
            upTo = k;
    // Each call takes the front of the reserve, so unlinked connectors below the linked one return
    // as well and the positions stay without gaps. In the example above two come back and one
    // stays parked.
    for (int k = 0; k <= upTo; ++k)
        pins.RestoreFirst(type);
    // Bringing connectors back can leave a linked one at the end, which would leave no free spare.
    // The next parked connector is preferred to a new one; in the example the third one becomes
    // the spare.
    if (forced || pins.LastHasLinks()) {
        if (!reserve.empty())
            pins.RestoreFirst(ctTemplate);
        else
            pins.AppendNew(ctTemplate);
    }
}

// Has static lifetime because GetDestinations and GetSources return references to it for numbers
// out of range.
const std::vector<int> kNoRoutes;

} // namespace

CInstModMatrix::CInstModMatrix(short /*typeId*/, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstRouting(kTypeId, engine, parent, x, y, ctString), m_outputType(ctTemplate), m_inputType(ctTemplate),
      m_loadedType(ctTemplate)
{
    // Sizes the empty tables to the connectors that exist after the base constructor.
    ResetRouting();
}

CInstModMatrix::~CInstModMatrix() = default;

// Goes by m_outputType alone, so a type known only from a linked consumer, which sets m_inputType,
// does not switch the stream walks on.
bool CInstModMatrix::IsStream() const
{
    return IsStreamConnectorType(m_outputType);
}

// ---- Routing --------------------------------------------------------------------------------

void CInstModMatrix::ResetRouting()
{
    const std::lock_guard<std::mutex> lock(m_routesLock);
    // Input 0 and the spare input carry no data, hence minus 2; outputs have only the spare to
    // leave out, hence minus 1. The floor of 0 stops a negative count from turning into a huge
    // size_t.
    m_destinations.assign(static_cast<std::size_t>(std::max(0, GetInputCount() - 2)), {});
    m_sources.assign(static_cast<std::size_t>(std::max(0, GetOutputCount() - 1)), {});
}

// The routes of the text between the data connectors there are now: per
// data input the outputs it feeds, per data output the inputs feeding it.
CInstModMatrix::Routes CInstModMatrix::RoutesOf(const CString& text) const
{
    Routes routes;
    routes.destinations.assign(static_cast<std::size_t>(std::max(0, GetInputCount() - 2)), {});
    routes.sources.assign(static_cast<std::size_t>(std::max(0, GetOutputCount() - 1)), {});
    const CStringVector pieces = ValueText::SplitList(text);
    const int inputs = static_cast<int>(routes.destinations.size());
    const int outputs = static_cast<int>(routes.sources.size());
    // Takes the numbers two at a time; an odd number left at the end is ignored.
    for (std::size_t k = 0; k + 1 < pieces.size(); k += 2) {
        const int a = ValueText::ReadInteger(pieces[k]);
        const int b = ValueText::ReadInteger(pieces[k + 1]);
        // Pairs that name no present data connector are dropped, not clamped. With two data inputs
        // and two data outputs, "0, 0, 1, 0, 1, 2" gives output 0 the sources 0 and 1, and the
        // pair 1, 2 falls away because 2 is no valid output.
        if (a < 0 || a >= inputs || b < 0 || b >= outputs)
            continue;
        // Numbers count data connectors from 0, so input a is connector a + 1. A pair listed twice
        // is stored twice, and the input is then mixed in twice.
        routes.destinations[static_cast<std::size_t>(a)].push_back(b);
        routes.sources[static_cast<std::size_t>(b)].push_back(a);
    }
    return routes;
}

void CInstModMatrix::ParseRouting(const CString& text)
{
    // Parsing happens before the lock is taken, so the drawing thread waits only for two vector
    // moves.
    Routes routes = RoutesOf(text);
    const std::lock_guard<std::mutex> lock(m_routesLock);
    m_destinations = std::move(routes.destinations);
    m_sources = std::move(routes.sources);
}

void CInstModMatrix::UpdateRouting(int id)
{
    CConnectorIn* routing = GetInput(0);
    const CString text = routing ? routing->GetString(id) : CString();
    // Parses even when the text is the same, because the connector counts may have changed and
    // with them which pairs are valid. It must stay outside the block below: ParseRouting takes
    // the same mutex, which is not recursive.
    ParseRouting(text);
    {
        const std::lock_guard<std::mutex> lock(m_routesLock);
        // Only a changed text is stored and redrawn. The block ends before the redraw, so the lock
        // is not held during it.
        if (text == m_text)
            return;
        m_text = text;
    }
    RedrawIfShown(*this);
}

// The reference points into the live table and is good only until the routes are next replaced; it
// is read without the lock, unlike the copy that DrawInside makes.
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
    GrowSide(*this, m_inputs, m_inReserve, kGrowingInputColumn, forced, m_inputType);
}

void CInstModMatrix::GrowOutputs(bool forced)
{
    GrowSide(*this, m_outputs, m_outReserve, kGrowingOutputColumn, forced, m_inputType);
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
    // The wanted index must lie below the spare. With three inputs, index 2 is the spare itself,
    // so one forced growth makes four inputs and index 2 a data input.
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
    // The counts 2 and 1 are those of a bare matrix: the routing input with one spare input, and
    // one spare output.
    TGrowingPins<CConnectorIn>(*this, m_inputs, m_inReserve, kGrowingInputColumn).Trim(2, true);
    TGrowingPins<CConnectorOut>(*this, m_outputs, m_outReserve, kGrowingOutputColumn).Trim(1, true);
}

void CInstModMatrix::RetypeConnectors()
{
    // A set type that cannot be mixed directly, such as a double stream, becomes ctStream on both
    // sides. ctTemplate and ctNone are left alone, as no type has been chosen yet.
    if (!IsMixableStream(m_outputType) && m_outputType != ctTemplate && m_outputType != ctNone) {
        m_outputType = ctStream;
        m_inputType = ctStream;
    }
    // Starts at 1 because input 0 must keep its String type for the routing text.
    for (int i = 1; i < GetInputCount(); ++i)
        GetInput(i)->SetType(m_inputType);
    for (int j = 0; j < GetOutputCount(); ++j)
        GetOutput(j)->SetType(m_outputType);
}

void CInstModMatrix::ResetTypesWhenBare()
{
    // With nothing but unlinked spares left the type is forgotten, so the next link is free to
    // choose another one.
    if (GetInputCount() == 2 && GetOutputCount() == 1 && !GetInput(1)->HasLinks() && !GetOutput(0)->HasLinks()) {
        m_outputType = ctTemplate;
        m_inputType = ctTemplate;
        RetypeConnectors();
    }
}

void CInstModMatrix::OnInputLinksChanged(short index)
{
    // The order matters: growing first turns a just linked spare into a data connector, the type
    // is settled before connectors are retyped, and trimming comes before the routes are parsed,
    // because their ranges follow from the final counts.
    GrowConnectors(false);
    if (index == 0 && !GetInput(0)->HasLinks())
        ResetRouting();
    const int source =
        index >= 0 && index < GetInputCount() ? GetInput(index)->GetSourceType() : static_cast<int>(ctTemplate);
    // The first typed source decides for the whole matrix; once a type is set, later sources do
    // not change it here.
    if (m_outputType == ctTemplate && source != ctTemplate && source != ctNone) {
        m_outputType = source;
        m_inputType = source;
    }
    // An input without a typed source falls back to the type from the saved data while data inputs
    // remain. m_loadedType is ctTemplate until LoadData has run, so in a matrix that was never
    // loaded this clears the type.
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
    // A consumer's type goes to m_inputType only. m_outputType, which IsStream reads, is left as
    // it was, so linking an output does not by itself make the matrix a stream.
    if (m_inputType == ctTemplate && linked != ctTemplate && linked != ctNone)
        m_inputType = linked;
    RetypeConnectors();
    TrimConnectors();
    ResetTypesWhenBare();
    UpdateRouting(NewTriggerId());
}

// Gives the type to the data connectors and passes it upstream through each data input. Both loops
// stop one short of the end, so the spares keep their type, unlike in RetypeConnectors.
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
    // Only the routing text is acted on here; triggers at the data inputs end at this point.
    if (index != 0)
        return;
    // UpdateRouting replaces the stored text, so the old one has to be copied first to tell
    // whether anything changed.
    const CString before = GetRoutingText();
    UpdateRouting(id);
    if (GetRoutingText() == before)
        return;
    // Re-linking needs an engine, slots that were handed out before and an engine that is not
    // already being changed; otherwise the new routes just wait in the tables for the next
    // compile.
    if (GetEngine() && m_offsetsAllocated && !IsEngineChanging(*this) && IsStream()) {
        for (int j = 0; j < GetOutputCount(); ++j) {
            GetOutput(j)->OffsetChange(id, this);
            // Held for one output's ReLink at a time and released at the end of each pass;
            // OffsetChange runs before it is taken.
            CEngineLock lock;
            GetOutput(j)->ReLink(id);
        }
    }
    RedrawIfShown(*this);
}

void CInstModMatrix::SaveData(CArchive& ar)
{
    // LoadData reads these fields in the same order. The counts cover data connectors only,
    // without input 0 and the spares.
    ar << m_inputType << (GetInputCount() - 2) << (GetOutputCount() - 1) << GetRoutingText();
}

void CInstModMatrix::LoadData(CArchive& ar, WORD /*version*/)
{
    const int type = ReadConnectorType(ar);
    const int inputs = ReadConnectorCount(ar);
    const int outputs = ReadConnectorCount(ar);
    CString text;
    ar >> text;
    // One saved type serves both sides, and m_loadedType keeps it for the fallback in
    // OnInputLinksChanged.
    m_outputType = m_inputType = m_loadedType = type;
    TGrowingPins<CConnectorIn> in(*this, m_inputs, m_inReserve, kGrowingInputColumn);
    // The spare that is already there becomes a data input and the last one appended becomes the
    // spare: two inputs and a saved count of 3 make five, of which 1 to 3 carry data. Loading
    // stops early when no more can be appended.
    for (int k = 0; k < inputs && in.AppendNew(ctTemplate); ++k) {
    }
    TGrowingPins<CConnectorOut> out(*this, m_outputs, m_outReserve, kGrowingOutputColumn);
    for (int k = 0; k < outputs && out.AppendNew(m_outputType); ++k) {
    }
    RetypeConnectors();
    // RetypeConnectors has typed the last connectors too, so the spares are set back to untyped.
    m_inputs.back()->SetType(ctTemplate);
    m_outputs.back()->SetType(ctTemplate);
    {
        const std::lock_guard<std::mutex> lock(m_routesLock);
        m_text = text;
    }
    // Comes after the connectors exist, since pairs beyond the present counts would be dropped,
    // and outside the block above, since it takes the same lock.
    ParseRouting(text);
}

// ---- Drawing ----------------------------------------------------------------------------------

// The GUI thread draws a copy of the routes: the trigger's thread and the
// compile replace them meanwhile, and only they parse the text.
void CInstModMatrix::DrawInside(Gdiplus::Graphics& g, const PointF& position, float zoom)
{
    std::vector<std::vector<int>> destinations;
    {
        const std::lock_guard<std::mutex> lock(m_routesLock);
        destinations = m_destinations;
    }
    // Pins lie two units apart, data inputs from height 5 and outputs from height 3. A route from
    // input 1 to output 2 runs from 5 + 2 to 3 + 4, a level line at 7.
    for (std::size_t a = 0; a < destinations.size(); ++a)
        for (int b : destinations[a])
            DrawPinToPinLine(*this, g, position, zoom, PointF(0.0f, 5.0f + 2.0f * static_cast<float>(a)),
                             PointF(6.0f, 3.0f + 2.0f * static_cast<float>(b)));
}

// ---- Stream code ------------------------------------------------------------------------------

void CInstModMatrix::R2L_AllocateOffsets(int id, int& offset, short /*index*/)
{
    if (!IsStream() || !UpdateIfChanged(id, m_allocateId))
        return;
    m_outOffsets.clear();
    // Output slots lie side by side, the spare's included, and the inputs allocate behind them. An
    // offset of 8208 with three outputs gives 8208, 8224 and 8240 and passes 8256 on.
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
    // Stands before the guards, so the process is noted on each call, also by a matrix that is no
    // stream or was already visited with this id.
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
    // May replace the tables, so it has to run before the reference to the sources is taken.
    EnsureRoutesFit();
    const std::vector<int>& sources = GetSources(index);
    for (int i = 1; i + 1 < GetInputCount(); ++i) {
        // Has no id guard, because the answer depends on the asking output. Without an info every
        // data input is visited; otherwise those routed to this output get the info as it came.
        // Route numbers start at 0, hence i - 1.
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
        // The info belongs to the caller and goes on to further inputs, so the flag must be put
        // back before the next one.
        info->poly = collecting;
    }
}

// Growing and trimming change the counts without touching the tables. Comparing sizes catches
// this, and the stored text is parsed again, so that table indexes always match a connector.
void CInstModMatrix::EnsureRoutesFit()
{
    if (m_destinations.size() != static_cast<std::size_t>(std::max(0, GetInputCount() - 2))
        || m_sources.size() != static_cast<std::size_t>(std::max(0, GetOutputCount() - 1)))
        ParseRouting(GetRoutingText());
}

void CInstModMatrix::R2L_Compile(int id, int stage, BYTE* code, int& position, short /*index*/)
{
    // Each stage has its own id, so the code of a stage is written once per compile, however many
    // outputs ask for it.
    if (!IsStream() || stage < 0 || stage >= 4 || !UpdateIfChanged(id, m_compileIds[stage]))
        return;
    EnsureRoutesFit();
    // Inputs go first because the mixing below reads the lanes they write. An input that feeds
    // nothing is not asked for code.
    for (std::size_t a = 0; a < m_destinations.size(); ++a)
        if (!m_destinations[a].empty())
            GetInput(static_cast<int>(a) + 1)->Compile(id, stage, code, position);
    const LaneOperation& mix = IsConnectorTypeOfClass(m_outputType, ctcBooleanStream) ? kOr : kAdd;
    // An output without an offset of this generation has no slot to write.
    const std::size_t placed = std::min(m_sources.size(), m_outOffsets.size());
    for (std::size_t j = 0; j < placed; ++j) {
        const std::vector<int>& sources = m_sources[j];
        if (sources.empty())
            continue;
        // The first source is loaded, which discards what xmm0 held, and the rest are combined
        // into it. Sources 0 and 2 give a movaps from input 1, an addps from input 3 and then the
        // store.
        for (std::size_t k = 0; k < sources.size(); ++k)
            AppendLaneOperation(k == 0 ? kLoad : mix, GetInput(sources[k] + 1)->GetOffset(id), code, position);
        AppendLaneOperation(kStore, R2L_GetOffset(id, static_cast<short>(j)), code, position);
    }
    if (stage != 1)
        return;
    // A store leaves xmm0 as it is, so one load of zeros serves all unrouted outputs: two of them
    // take one load and two stores, and none take no code.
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
    // Outputs without sources are passed over, as no input reaches them. Each of the others learns
    // of the offset change before it re-links.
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
    // The id is already marked as seen, so a loop in the links that leads back here gets this
    // false and ends instead of recursing. The search stops at the first active output.
    m_streamActive = false;
    for (int j = 0; j < GetOutputCount() && !m_streamActive; ++j)
        m_streamActive = GetOutput(j)->StreamIsActive(id);
    return m_streamActive;
}

void CInstModMatrix::R2L_SetInOutType(int id, int type, short /*index*/)
{
    if (!UpdateIfChanged(id, m_lastId))
        return;
    // Output 0 speaks for all outputs. A type from another stream family is refused, but the id
    // still counts as used.
    if (IsSameStreamFamily(GetOutput(0)->GetType(), type))
        ApplyStreamType(id, type);
}

// Shares m_endPointsId with the R2L version, so one id passes through once from whichever side it
// arrives. Both sides are searched, outputs first here and inputs first there.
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
