/*
 * Makes a wireless receiver behave as if its output were linked to the inputs of its transmitters.
 * Pulls reaching it go to input 0 of the listed transmitters: numbers are summed, strings joined
 * and arrays combined. With one transmitter, stream requests pass straight through; with several,
 * the receiver reserves its own slot, lets the sources emit their code and appends code that
 * combines them there, so offsets must be allocated before code is compiled. The output's type,
 * with the label, decides which transmitters match, while m_flags says whether that type is fixed.
 */
#include "model/InstWirelessIn.h"
#include "model/InstWirelessOut.h"

#include "asm/BuiltinSnippets.h"
#include "model/CombineLists.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorStreamData.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorType.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "model/Link.h"
#include "model/ModelEngine.h"
#include "model/ModuleRef.h"
#include "model/RunMode.h"
#include "model/RunTimeId.h"
#include "platform/MessageBox.h"
#include "model/WirelessCommon.h"
#include "platform/Archive.h"

#include <algorithm>

using namespace wireless;

REGISTER_COMPONENT_CLASS(CInstWirelessIn, CreateComponentOf<CInstWirelessIn>);

// ---- Receiver --------------------------------------------------------------------------------

CInstWirelessIn::CInstWirelessIn(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(kTypeId, engine, parent, x, y), m_createdTypeId(typeId)
{}

CInstWirelessIn::~CInstWirelessIn()
{
    // The transmitters must not keep a receiver that is gone.
    if (!IsEngineClosing())
        for (CInstWirelessOut* transmitter : m_transmitters)
            transmitter->RemoveReceiver(this);
}

void CInstWirelessIn::LoadData(CArchive& ar, WORD version)
{
    CConnectorOut* output = GetOutput(0);
    // Receivers created under these two ids have no stored fields: the id alone gives the type,
    // and nothing is read from the archive.
    if (m_createdTypeId == kPresetReceiverTypeId || m_createdTypeId == kViewReceiverTypeId) {
        if (output)
            output->SetType(m_createdTypeId == kPresetReceiverTypeId ? ctPreset : ctView);
        return;
    }
    BYTE type;
    ar >> type >> m_flags;
    if (output)
        output->SetType(CurrentInputType(type));
    if (version < kBooleanFlagsVersion && m_flags)
        m_flags = wfFixed;
    if (version >= kOrderIndexVersion)
        ar >> m_orderIndex;
    IModelEngine* engine = GetEngine();
    // When the engine is not loading, the record comes in some other way, such as a paste, and the
    // order index is shifted from the stored one.
    if (engine && !engine->IsLoading())
        m_orderIndex = Wrap16(m_orderIndex + kPastedOrderStep);
}

void CInstWirelessIn::SaveData(CArchive& ar)
{
    // Order and widths must match LoadData: type as one byte, then flags, then order index.
    ar << static_cast<BYTE>(GetChannelType()) << m_flags << m_orderIndex;
}

CInst* CInstWirelessIn::Duplicate(CInstCustom* target)
{
    auto* copy = static_cast<CInstWirelessIn*>(CInst::Duplicate(target));
    if (!copy)
        return nullptr;
    // The copy starts without the type that the original adopted from its neighbours: a loose
    // receiver returns to ctTemplate, a fixed float stream to ctStream. SetOutputType also
    // rewrites the copy's flags to fit.
    if (!(m_flags & wfFixed))
        copy->SetOutputType(0, ctTemplate);
    else if (ActsAsFloatStream())
        copy->SetOutputType(0, ctStream);
    copy->m_orderIndex = Wrap16(copy->m_orderIndex + kDuplicateOrderStep);
    return copy;
}

void CInstWirelessIn::OnRemoved()
{
    CInst::OnRemoved();
    // m_transmitters is kept on removal, so that OnInserted can offer the receiver back to the
    // same transmitters.
    for (CInstWirelessOut* transmitter : m_transmitters)
        transmitter->SetReceiverAbsent(this);
}

void CInstWirelessIn::OnInserted()
{
    // A remembered transmitter that no longer takes the receiver is forgotten,
    // so that both lists agree.
    std::vector<CInstWirelessOut*> kept;
    for (CInstWirelessOut* transmitter : m_transmitters)
        if (transmitter->InsertReceiverAt(this, m_orderIndex))
            kept.push_back(transmitter);
    m_transmitters = std::move(kept);
}

void CInstWirelessIn::InitialiseNoRedraw()
{
    CInst::InitialiseNoRedraw();
    CConnectorOut* output = GetOutput(0);
    // Only a receiver that has both a transmitter and a reader has a value worth announcing; quiet
    // types are left out.
    if (m_transmitters.empty() || !output || !output->HasLinks() || IsQuietType(GetChannelType()))
        return;
    IModelEngine* engine = GetEngine();
    if (engine)
        engine->SuspendRedraws();
    output->Trigger(NewTriggerId());
    if (engine)
        engine->ResumeRedraws();
}

int CInstWirelessIn::GetChannelType()
{
    CConnectorOut* output = GetOutput(0);
    return output ? output->GetType() : ctNone;
}

bool CInstWirelessIn::Matches(CInstWirelessOut* transmitter)
{
    return transmitter && transmitter->Matches(this);
}

bool CInstWirelessIn::MatchesChannel(int type, const CString& label)
{
    return GetChannelType() == type && GetLabel() == label;
}

bool CInstWirelessIn::AddTransmitterIfMatching(CInstWirelessOut* transmitter)
{
    IModelEngine* engine = GetEngine();
    // During loading the match is not checked, so a transmitter is accepted even before type and
    // label agree; at other times it must match. A transmitter already in the list still gives
    // true but is not added twice, which would count its value double in the sums.
    if (!transmitter || (!(engine && engine->IsLoading()) && !Matches(transmitter)))
        return false;
    if (!Has(m_transmitters, transmitter))
        m_transmitters.push_back(transmitter);
    return true;
}

void CInstWirelessIn::RemoveTransmitter(CInstWirelessOut* transmitter)
{
    m_transmitters.erase(std::remove(m_transmitters.begin(), m_transmitters.end(), transmitter), m_transmitters.end());
}

void CInstWirelessIn::AppendTransmitters(InstList& list)
{
    list.insert(list.end(), m_transmitters.begin(), m_transmitters.end());
}

// ---- Output type ---------------------------------------------------------------------------

bool CInstWirelessIn::ActsAsFloatStream()
{
    return ActsAs(m_flags, wfFloatStream, GetChannelType(), ctcFloatStream);
}

bool CInstWirelessIn::ActsAsBooleanStream()
{
    return ActsAs(m_flags, wfBooleanStream, GetChannelType(), ctcBooleanStream);
}

bool CInstWirelessIn::ActsAsDoubleStream()
{
    return ActsAs(m_flags, wfDoubleStream, GetChannelType(), ctcDoubleStream);
}

bool CInstWirelessIn::IsStreamCapable()
{
    const int type = GetChannelType();
    // ctTemplate and ctNone count as capable, so a receiver whose type is not settled yet still
    // passes stream requests on.
    return GetOutput(0) && (type == ctTemplate || type == ctNone || IsConnectorTypeOfClass(type, ctcAnyStream));
}

bool CInstWirelessIn::IsOutputTemplate(short index)
{
    return CInst::IsOutputTemplate(index) || !(m_flags & wfFixed);
}

bool CInstWirelessIn::IsOutputStream(short /*index*/)
{
    return GetChannelType() == ctStream || ActsAsFloatStream();
}

bool CInstWirelessIn::IsOutputStreamBool(short /*index*/)
{
    return GetChannelType() == ctStreamBoolean || ActsAsBooleanStream();
}

bool CInstWirelessIn::IsOutputStreamDouble(short /*index*/)
{
    return GetChannelType() == ctStreamDouble || ActsAsDoubleStream();
}

std::vector<int> CInstWirelessIn::GetAllowedOutputTypes(short index)
{
    return index == 0 ? BuildConnectorTypeMenuOrder() : std::vector<int>();
}

void CInstWirelessIn::SetOutputType(short index, int type)
{
    CConnectorOut* output = GetOutput(index);
    if (!output)
        return;
    // The flags record the type asked for, which can differ from the one the output ends with:
    // ctTemplate next to a linked ctFloatArray input gives a ctFloatArray output with flags 0, so
    // the receiver stays loose.
    m_flags = type == ctStream          ? wfFixed | wfFloatStream
              : type == ctStreamBoolean ? wfFixed | wfBooleanStream
              : type == ctStreamDouble  ? wfFixed | wfDoubleStream
              : type != ctTemplate      ? wfFixed
                                        : 0;
    if (type == ctStream || type == ctStreamBoolean || type == ctStreamDouble) {
        output->UpdateStreamType(NewTriggerId());
    } else if (type == ctTemplate) {
        const int linked = output->GetLinkedInputType(NewTriggerId());
        if (linked != ctNone)
            type = linked;
    }
    CInst::SetOutputType(index, type);
    if (type == ctStream) {
        output->UpdateStreamType(NewTriggerId());
        // Still generic means that the output side settled no concrete type, so the first
        // transmitter's source is asked instead.
        if (output->GetType() == ctStream && !m_transmitters.empty())
            if (CConnectorIn* source = Source(0))
                source->SetInOutType(NewTriggerId(), ctStream);
    }
}

void CInstWirelessIn::OnOutputLinksChanged(short index)
{
    CConnectorOut* output = GetOutput(index);
    if (!output)
        return;
    // Only a ctTemplate output takes the linked input's type here; one that already has a type
    // goes on to the branches below.
    const int linked = output->GetType() == ctTemplate ? output->GetLinkedInputType(NewTriggerId()) : ctNone;
    if (linked != ctTemplate && linked != ctNone) {
        output->SetType(linked);
    } else if ((m_flags & wfFixed) || output->HasLinks()) {
        // A float stream is set back to ctStream and resolved again, since the new links may call
        // for another mono or poly type. The base SetOutputType is called so that m_flags stays as
        // it is; the receiver's own version would rewrite it.
        if (ActsAsFloatStream()) {
            output->UpdateStreamType(NewTriggerId());
            CInst::SetOutputType(index, ctStream);
            output->UpdateStreamType(NewTriggerId());
            if (output->GetType() == ctStream)
                if (CConnectorIn* source = Source(0))
                    source->SetInOutType(NewTriggerId(), ctStream);
        }
    } else {
        // Loose and without links: the adopted type is given up, so the next link can decide
        // again.
        output->SetType(ctTemplate);
    }
    // HasLinks guards GetLink(0). A label that is already set is kept; setting one also changes
    // the channel that the receiver matches.
    if (output->HasLinks() && GetLabel().IsEmpty()
        && IsPropertiesPanelPort(output->GetLink(0)->GetTarget()->GetOwner()))
        SetLabel(kPropertiesLabel);
}

void CInstWirelessIn::R2L_SetInOutType(int id, int type, short index)
{
    CConnectorOut* output = GetOutput(index);
    if (!output)
        return;
    const int current = output->GetType();
    const bool loose = !(m_flags & wfFixed);
    int mapped;
    if (current == ctStream
        || (IsConnectorTypeOfClass(current, ctcFloatMonoOrPoly) && (loose || (m_flags & wfFloatStream)))) {
        if (type == ctNone)
            return;
        mapped = type;
    } else if (current == ctStreamBoolean
               || (IsConnectorTypeOfClass(current, ctcBooleanMonoOrPoly) && (loose || ActsAsFloatStream()))) {
        // ctPoly arriving at a ctStreamBoolean output becomes ctPolyBoolean; a type with no
        // boolean counterpart falls back to ctStreamBoolean.
        mapped = type == ctPoly                                     ? ctPolyBoolean
                 : type == ctMono                                   ? ctMonoBoolean
                 : (type == ctPolyBoolean || type == ctMonoBoolean) ? type
                                                                    : ctStreamBoolean;
    } else if (current == ctStreamDouble
               || (IsConnectorTypeOfClass(current, ctcDoubleMonoOrPoly) && (loose || ActsAsFloatStream()))) {
        // ctMono becomes ctMonoDouble and ctMono4 becomes ctMono4Double; double mono and poly
        // types pass unchanged, and the rest fall back to the generic ctStreamDouble.
        mapped = type == ctPoly                                      ? ctPolyDouble
                 : type == ctMono                                    ? ctMonoDouble
                 : type == ctMono4                                   ? ctMono4Double
                 : IsConnectorTypeOfClass(type, ctcDoubleMonoOrPoly) ? type
                                                                     : ctStreamDouble;
    } else {
        return;
    }
    output->SetType(mapped);
    // All transmitters get the translated type under the caller's id, as if the request had come
    // in at their own output 0.
    for (std::size_t t = 0; t < m_transmitters.size(); ++t)
        m_transmitters[t]->R2L_SetInOutType(id, mapped, 0);
}

// ---- Pulls ---------------------------------------------------------------------------------

CConnectorIn* CInstWirelessIn::Source(std::size_t i) const
{
    // An index past the end or a transmitter without input 0 gives null, so callers must test the
    // result.
    return i < m_transmitters.size() ? m_transmitters[i]->GetInput(0) : nullptr;
}

namespace {

// Sums (or joins) pull(source) over the receiver's sources in list order.
template <class Value, class Pull>
Value Combine(const std::vector<CInstWirelessOut*>& transmitters, Pull pull)
{
    // Starts from zero or an empty string, so a receiver without transmitters gives the neutral
    // value; sources of 0.5 and 0.25 give 0.75.
    Value total{};
    for (CInstWirelessOut* transmitter : transmitters)
        if (CConnectorIn* source = transmitter->GetInput(0))
            AddElement(total, pull(*source));
    return total;
}

std::vector<CConnectorIn*> Sources(const std::vector<CInstWirelessOut*>& transmitters)
{
    std::vector<CConnectorIn*> sources;
    for (CInstWirelessOut* transmitter : transmitters)
        if (CConnectorIn* source = transmitter->GetInput(0))
            sources.push_back(source);
    return sources;
}

} // namespace

float CInstWirelessIn::R2L_GetFloat(int id, short /*index*/)
{
    return Combine<float>(m_transmitters, [id](CConnectorIn& s) { return s.GetFloat(id); });
}

int CInstWirelessIn::R2L_GetInt(int id, short /*index*/)
{
    return Combine<int>(m_transmitters, [id](CConnectorIn& s) { return s.GetInt(id); });
}

bool CInstWirelessIn::R2L_GetBoolean(int id, short /*index*/)
{
    // Booleans are combined by or: the first true answer ends the search, and later sources are
    // not pulled.
    for (std::size_t t = 0; t < m_transmitters.size(); ++t)
        if (CConnectorIn* source = Source(t); source && source->GetBoolean(id))
            return true;
    return false;
}

CString CInstWirelessIn::R2L_GetString(int id, short /*index*/)
{
    return Combine<CString>(m_transmitters, [id](CConnectorIn& s) { return s.GetString(id); });
}

float CInstWirelessIn::R2L_BusGetFloat(const CString& name, int id, short /*index*/)
{
    return Combine<float>(m_transmitters, [&](CConnectorIn& s) { return s.BusGetFloat(name, id); });
}

int CInstWirelessIn::R2L_BusGetInt(const CString& name, int id, short /*index*/)
{
    return Combine<int>(m_transmitters, [&](CConnectorIn& s) { return s.BusGetInt(name, id); });
}

CString CInstWirelessIn::R2L_BusGetString(const CString& name, int id, short /*index*/)
{
    return Combine<CString>(m_transmitters, [&](CConnectorIn& s) { return s.BusGetString(name, id); });
}

// One source hands out its own array; several are combined into the
// receiver's cached vector of that element type.
#define QM_WIRELESS_ARRAY_PULL(List, Pull, cache, params, ...)                                                         \
    if (m_transmitters.empty())                                                                                        \
        return nullptr;                                                                                                \
    if (m_transmitters.size() == 1)                                                                                    \
        return Source(0) ? Source(0)->Pull(__VA_ARGS__) : nullptr;                                                     \
    return CombineLists(Mix().cache, Sources(m_transmitters), [&](CConnectorIn* s) { return s->Pull(__VA_ARGS__); });

FloatArray* CInstWirelessIn::R2L_GetFloatArray(int id, short /*index*/){
    QM_WIRELESS_ARRAY_PULL(FloatArray, GetFloatArray, floats, , id)}

IntArray* CInstWirelessIn::R2L_GetIntArray(int id,
                                           short /*index*/){QM_WIRELESS_ARRAY_PULL(IntArray, GetIntArray, ints, , id)}

StringArray* CInstWirelessIn::R2L_GetStringArray(int id, short /*index*/){
    QM_WIRELESS_ARRAY_PULL(StringArray, GetStringArray, strings, , id)}

// Shares the floats cache with R2L_GetFloatArray, so with several transmitters a later pull of
// either kind reuses the same vector.
FloatArray* CInstWirelessIn::R2L_BusGetFloatArray(const CString& name, int id, short /*index*/){
    QM_WIRELESS_ARRAY_PULL(FloatArray, BusGetFloatArray, floats, , name, id)}

IntArray* CInstWirelessIn::R2L_BusGetIntArray(const CString& name, int id, short /*index*/){
    QM_WIRELESS_ARRAY_PULL(IntArray, BusGetIntArray, ints, , name, id)}

StringArray* CInstWirelessIn::R2L_BusGetStringArray(const CString& name, int id, short /*index*/){
    QM_WIRELESS_ARRAY_PULL(StringArray, BusGetStringArray, strings, , name, id)}
#undef QM_WIRELESS_ARRAY_PULL

CWndArea* CInstWirelessIn::R2L_GetWndArea(int id, const RectF& area, float scale, short /*index*/)
{
    for (std::size_t t = 0; t < m_transmitters.size(); ++t)
        if (CConnectorIn* source = Source(t))
            if (CWndArea* answer = source->GetWndArea(id, area, scale))
                return answer;
    return nullptr;
}

void CInstWirelessIn::R2L_SetCapture(int id, CLink* /*link*/, short /*index*/)
{
    for (std::size_t t = 0; t < m_transmitters.size(); ++t)
        if (CConnectorIn* source = Source(t))
            source->SetCapture(id);
}

// Writes further pull bodies from the rows of RelayOperations.inc. A row chosen by
// QM_WIRELESS_FIRST_ is answered by the first transmitter alone, or with the neutral value if that
// has no source; a row chosen by QM_WIRELESS_EVERY_ goes to all sources, and its body returns
// nothing, so it suits void operations only.
#define QM_R2L(name, result, base, module, input, output, link, ...)                                                   \
    QM_WIRELESS_IF(                                                                                                    \
        QM_WIRELESS_FIRST_, name, result CInstWirelessIn::R2L_##name QM_RELAY_UNUSED_PARAMS(__VA_ARGS__) {             \
            CConnectorIn* source = Source(0);                                                                          \
            if (!source)                                                                                               \
                return RelayNeutral<result>();                                                                         \
            return source->name QM_RELAY_CONNECTOR_ARGS(__VA_ARGS__);                                                  \
        })                                                                                                             \
    QM_WIRELESS_IF(                                                                                                    \
        QM_WIRELESS_EVERY_, name, result CInstWirelessIn::R2L_##name QM_RELAY_UNUSED_PARAMS(__VA_ARGS__) {             \
            for (std::size_t t = 0; t < m_transmitters.size(); ++t)                                                    \
                if (CConnectorIn* source = Source(t))                                                                  \
                    source->name QM_RELAY_CONNECTOR_ARGS(__VA_ARGS__);                                                 \
        })
#define QM_L2R(...)
#define QM_SLOT(...)
#define QM_EVENT_SLOT
#include "model/RelayOperations.inc"

// ---- Stream code ---------------------------------------------------------------------------

CInstWirelessIn::CMixState& CInstWirelessIn::Mix()
{
    if (!m_mix)
        m_mix = std::make_unique<CMixState>();
    return *m_mix;
}

CInstWirelessIn::CBusState& CInstWirelessIn::Bus()
{
    if (!m_bus)
        m_bus = std::make_unique<CBusState>();
    return *m_bus;
}

void CInstWirelessIn::R2L_AllocateOffsets(int id, int& offset, short /*index*/)
{
    if (m_transmitters.empty() || !IsStreamCapable())
        return;
    // A single source's slot serves the receiver as it is, so nothing extra is reserved.
    if (m_transmitters.size() == 1) {
        if (CConnectorIn* source = Source(0))
            source->AllocateOffsets(id, offset);
        return;
    }
    CMixState& mix = Mix();
    // A second reader in the same wave must not reserve another slot, or the recorded offset would
    // move after it was handed out.
    if (!UpdateIfChanged(id, mix.allocationId))
        return;
    // The mixing slot comes before those of the sources: with offset 64 a float receiver keeps 64
    // and the sources start at 80; for a double one they start at 96.
    mix.offset = offset;
    // Four lanes of the receiver's kind: doubles need twice the room of floats.
    offset += StreamPrecision(GetChannelType()) == StreamValueDouble ? 32 : 16;
    for (std::size_t t = 0; t < m_transmitters.size(); ++t)
        if (CConnectorIn* source = Source(t))
            source->AllocateOffsets(id, offset);
}

int CInstWirelessIn::R2L_GetOffset(int id, short /*index*/)
{
    if (m_transmitters.empty() || !IsStreamCapable())
        return 0;
    // Must agree with R2L_AllocateOffsets: the source's slot for one transmitter, the receiver's
    // own mixing slot for several, which is valid only after allocation.
    if (m_transmitters.size() == 1)
        return Source(0) ? Source(0)->GetOffset(id) : 0;
    return Mix().offset;
}

void CInstWirelessIn::R2L_Compile(int id, int stage, BYTE* code, int& position, short /*index*/)
{
    // The stage indexes mix.compileIds below, so values outside 0 to 3 are turned away first.
    if (m_transmitters.empty() || !IsStreamCapable() || stage < 0 || stage > 3)
        return;
    if (m_transmitters.size() == 1) {
        if (CConnectorIn* source = Source(0))
            source->Compile(id, stage, code, position);
        return;
    }
    CMixState& mix = Mix();
    // One id per stage lets each of the four stages be emitted once in the same wave, however many
    // readers ask.
    if (!UpdateIfChanged(id, mix.compileIds[stage]))
        return;
    const std::vector<CConnectorIn*> sources = Sources(m_transmitters);
    // The sources' code must come first, as the combining code reads the values it leaves in their
    // slots.
    for (CConnectorIn* source : sources)
        source->Compile(id, stage, code, position);
    const int kind = StreamPrecision(GetChannelType());
    // All parts and the result are given the receiver's own precision. The -1 stands where
    // R2L_BusCompile passes its scratch slot; the plain mix reserves none.
    std::vector<CombinedSource> parts;
    for (CConnectorIn* source : sources)
        parts.push_back({source->GetOffset(id), kind});
    AppendCombineCode(parts, kind, -1, mix.offset, stage, code, position);
}

void CInstWirelessIn::R2L_InitData(int id, CMonoSoundProcess* process, short /*index*/)
{
    // The process is set before the tests below, so it is updated even when there is no
    // transmitter or the id is a repeat.
    SetSoundProcess(process);
    if (m_transmitters.empty() || !IsStreamCapable())
        return;
    if (m_transmitters.size() > 1 && !UpdateIfChanged(id, Mix().initId))
        return;
    for (std::size_t t = 0; t < m_transmitters.size(); ++t)
        if (CConnectorIn* source = Source(t))
            source->InitData(id, process);
}

void CInstWirelessIn::R2L_InitSound(int id, CPolyInitInfo* info, short /*index*/)
{
    if (m_transmitters.empty() || !IsStreamCapable())
        return;
    if (m_transmitters.size() > 1 && !UpdateIfChanged(id, Mix().initId))
        return;
    for (std::size_t t = 0; t < m_transmitters.size(); ++t)
        if (CConnectorIn* source = Source(t))
            source->InitSound(id, info);
}

void CInstWirelessIn::R2L_BusAllocateOffsets(const CString& name, int id, int& offset, short /*index*/)
{
    if (m_transmitters.empty())
        return;
    if (m_transmitters.size() == 1) {
        if (CConnectorIn* source = Source(0))
            source->BusAllocateOffsets(name, id, offset);
        return;
    }
    CBusState& bus = Bus();
    if (!UpdateIfChanged(id, bus.allocationId))
        return;
    StringArray names;
    // Sources reserve their own slots first; their bus names are gathered in the same pass, so
    // each name they list gets a mixing slot, not only the one asked for.
    for (CConnectorIn* source : Sources(m_transmitters)) {
        source->BusAllocateOffsets(name, id, offset);
        source->BusGetNames(id, names);
    }
    // Each slot has 32 bytes, room for four doubles, because the item's precision is only looked
    // up in R2L_BusCompile. If the sources stop at 128 with names a, b and a, scratch is 128, a is
    // 160, b is 192 and offset ends at 224; emplace refuses the second a, so it takes no room.
    bus.scratchOffset = offset;
    offset += 32;
    bus.offsets.clear();
    for (const CString& item : names)
        if (bus.offsets.emplace(item, offset).second)
            offset += 32;
}

int CInstWirelessIn::R2L_BusGetOffset(const CString& name, int id, short /*index*/)
{
    if (m_transmitters.empty())
        return 0;
    // A name without a mixing slot falls through to the first source, as does a call before any
    // allocation. Testing m_bus directly keeps a mere query from creating the state.
    if (m_transmitters.size() > 1 && m_bus) {
        const auto found = m_bus->offsets.find(name);
        if (found != m_bus->offsets.end())
            return found->second;
    }
    return Source(0) ? Source(0)->BusGetOffset(name, id) : 0;
}

void CInstWirelessIn::R2L_BusInitData(const CString& name, int id, CMonoSoundProcess* process, short /*index*/)
{
    if (m_transmitters.empty())
        return;
    if (m_transmitters.size() > 1) {
        CBusState& bus = Bus();
        // Both parts are compared, because a call for another name under the same id must still
        // get through. Only the last pair is remembered.
        if (id == bus.lastInitId && name == bus.lastInitName)
            return;
        bus.lastInitId = id;
        bus.lastInitName = name;
    }
    for (CConnectorIn* source : Sources(m_transmitters))
        source->BusInitData(name, id, process);
}

void CInstWirelessIn::R2L_BusCompile(const CString& name, int id, int stage, BYTE* code, int& position, short /*index*/)
{
    if (m_transmitters.empty())
        return;
    const std::vector<CConnectorIn*> sources = Sources(m_transmitters);
    for (CConnectorIn* source : sources)
        source->BusCompile(name, id, stage, code, position);
    if (sources.size() < 2)
        return;
    // A name no transmitter carries has no mixing slot: its readers get the
    // first source's answer, and a sum stored at offset 0 would overwrite
    // the zero area.
    CBusState& bus = Bus();
    const auto found = bus.offsets.find(name);
    if (found == bus.offsets.end() || stage < 0 || stage > 3)
        return;
    // Each name has its own four stage marks, created as -1 so that the first real id passes;
    // try_emplace leaves existing marks alone.
    auto& compiled = bus.compileIds.try_emplace(name, std::array<int, 4>{-1, -1, -1, -1}).first->second;
    if (!UpdateIfChanged(id, compiled[static_cast<std::size_t>(stage)]))
        return;
    const int itemOffset = found->second;
    CConnectorOut* output = GetOutput(0);
    // The precision comes from the type that the output reports for this bus item; without an
    // output it is taken from ctStream. The result goes to the slot that R2L_BusGetOffset returns
    // for the name.
    const int kind = StreamPrecision(output ? output->BusGetInputType(name, NewTriggerId()) : ctStream);
    std::vector<CombinedSource> parts;
    for (CConnectorIn* source : sources)
        parts.push_back({source->BusGetOffset(name, id), kind});
    AppendCombineCode(parts, kind, bus.scratchOffset, itemOffset, stage, code, position);
}
