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
#include "platform/Archive.h"

#include <algorithm>

namespace {

template <class T>
void Remove(std::vector<T*>& list, T* entry)
{
    const auto found = std::find(list.begin(), list.end(), entry);
    if (found != list.end())
        list.erase(found);
}

template <class T>
bool Has(const std::vector<T*>& list, T* entry)
{
    return std::find(list.begin(), list.end(), entry) != list.end();
}

constexpr short kPresetTransmitterTypeId = 202;
constexpr short kViewTransmitterTypeId = 187;
constexpr WORD kBooleanFlagsVersion = 60; // before it the flags byte was a boolean
constexpr WORD kReceiverPathsVersion = 101;
constexpr WORD kOrderIndexVersion = 58;
constexpr short kPresetReceiverTypeId = 203;
constexpr short kViewReceiverTypeId = 188;
constexpr short kPropertiesGuiTypeId = 1192;
constexpr short kRetiredPropertiesGuiTypeId = 400;
constexpr short kPastedOrderStep = 10000;    // a receiver inserted outside loading sorts after the others
constexpr short kDuplicateOrderStep = 30000; // and a duplicate further on (16-bit, wrapping)
constexpr LPCSTR kPropertiesLabel = "Properties";
constexpr LPCSTR kNotWirelessText = "Error: loading wireless - found non wireless in (Type: %d, Path: %s)";

enum TransmitterFlags : BYTE { wfFixed = 1, wfFloatStream = 2, wfBooleanStream = 4, wfDoubleStream = 8 };

struct RetiredTypeRow {
    int stored;
    int current;
};
constexpr RetiredTypeRow kRetiredInputTypes[] = {{26, ctPoly}, {19, ctNone}, {10, ctFloatArray}};

int CurrentInputType(int stored)
{
    for (const RetiredTypeRow& row : kRetiredInputTypes)
        if (row.stored == stored)
            return row.current;
    return stored;
}

bool ActsAs(BYTE flags, BYTE bit, int type, int typeClass)
{
    return (flags & bit) || (!(flags & wfFixed) && IsConnectorTypeOfClass(type, typeClass));
}

bool IsQuietType(int type)
{
    return IsConnectorTypeOfClass(type, ctcAnyStream) || type == ctView || type == ctTrigger || type == ctPreset;
}

// The module names from the root down to component, "[noname]" for unnamed ones.
CString ModulePathName(CInst* component)
{
    CString path;
    for (CInstCustom* module = component ? component->GetParent() : nullptr; module; module = module->GetParent()) {
        const CString name = module->GetLabel().IsEmpty() ? CString("[noname]") : module->GetLabel();
        path = path.IsEmpty() ? name : name + "\\" + path;
    }
    return path;
}

short Wrap16(int value)
{
    return static_cast<short>(static_cast<unsigned short>(value));
}

bool IsPropertiesPanelPort(CInst* component)
{
    return component
           && (component->GetTypeId() == kPropertiesGuiTypeId || component->GetTypeId() == kRetiredPropertiesGuiTypeId);
}

bool IsFixedMonoOrPolyType(BYTE flags, int type)
{
    if (!(flags & wfFixed))
        return false;
    return (!(flags & wfFloatStream) && IsConnectorTypeOfClass(type, ctcFloatStream))
           || (!(flags & wfBooleanStream) && IsConnectorTypeOfClass(type, ctcBooleanStream))
           || (!(flags & wfDoubleStream) && IsConnectorTypeOfClass(type, ctcDoubleStream));
}

// The index path from start down to target, innermost entry first (as
// CModuleRef::ResolvePath follows it, from the last entry): at each level
// the position in the module's contents, or for a member of a hidden port
// set its entry behind the visible components. False when target is not
// below start.
bool PathFromModule(CInst* target, CInstCustom* start, std::vector<int>& path)
{
    path.clear();
    for (CInst* step = target; step; step = step->GetParent()) {
        CInstCustom* module = step->GetParent();
        if (!module)
            return false;
        int entry = module->GetPortSetEntry(step);
        if (entry < 0) {
            CModuleContents& contents = module->GetContents();
            for (int i = 0; i < contents.GetComponentCount() && entry < 0; ++i)
                if (contents.GetComponent(i) == step)
                    entry = i;
        }
        if (entry < 0)
            return false;
        path.push_back(entry);
        if (module == start)
            return true;
    }
    return false;
}

} // namespace

REGISTER_COMPONENT_CLASS(CInstWirelessOut, CreateComponentOf<CInstWirelessOut>);
REGISTER_COMPONENT_CLASS(CInstWirelessIn, CreateComponentOf<CInstWirelessIn>);

// ---- Transmitter ---------------------------------------------------------------------------

CInstWirelessOut::CInstWirelessOut(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId == kUpwardTypeId ? kUpwardTypeId : kTypeId, engine, parent, x, y), m_createdTypeId(typeId)
{}

CInstWirelessOut::~CInstWirelessOut()
{
    if (!IsEngineClosing())
        UnlinkAllReceivers();
}

void CInstWirelessOut::LoadData(CArchive& ar, WORD version)
{
    CConnectorIn* input = GetInput(0);
    if (m_createdTypeId == kPresetTransmitterTypeId || m_createdTypeId == kViewTransmitterTypeId) {
        if (input)
            input->SetType(m_createdTypeId == kPresetTransmitterTypeId ? ctPreset : ctView);
        return;
    }
    int type;
    ar >> type >> m_flags;
    type = CurrentInputType(type);
    if (input)
        input->SetType(type);
    if (version < kBooleanFlagsVersion && m_flags)
        m_flags = wfFixed;
    m_loadedPaths.clear();
    m_pathsLoaded = version >= kReceiverPathsVersion;
    if (m_pathsLoaded) {
        int count;
        ar >> count;
        // Every entry takes bytes of the record, so a damaged count ends
        // with the archive's end-of-file error instead of a huge allocation.
        for (int r = 0; r < count; ++r) {
            int length;
            ar >> length;
            std::vector<int> path;
            for (int e = 0; e < length; ++e) {
                int entry;
                ar >> entry;
                path.push_back(entry);
            }
            if (length > 0)
                m_loadedPaths.push_back(std::move(path));
        }
    }
    if (GetEngine() && IsFixedMonoOrPolyType(m_flags, type))
        QueueForInit();
}

void CInstWirelessOut::SaveData(CArchive& ar)
{
    ar << static_cast<int>(GetChannelType()) << m_flags;
    std::vector<std::vector<int>> paths = m_loadedPaths;
    if (!m_pathsLoaded) {
        CInstCustom* start = GetStartModule();
        for (CInstWirelessIn* receiver : m_receivers) {
            std::vector<int> path;
            if (!start || !PathFromModule(receiver, start, path))
                path.clear(); // written as a path of length 0
            paths.push_back(std::move(path));
        }
    }
    ar << static_cast<int>(paths.size());
    for (const std::vector<int>& path : paths) {
        ar << static_cast<int>(path.size());
        for (int entry : path)
            ar << entry;
    }
}

CInst* CInstWirelessOut::Duplicate(CInstCustom* target)
{
    auto* copy = static_cast<CInstWirelessOut*>(CInst::Duplicate(target));
    if (!copy)
        return nullptr;
    const int type = GetChannelType();
    if (!(m_flags & wfFixed))
        copy->SetInputType(0, ctTemplate);
    else if (ActsAs(m_flags, wfFloatStream, type, ctcFloatStream))
        copy->SetInputType(0, ctStream);
    else if (ActsAs(m_flags, wfBooleanStream, type, ctcBooleanStream))
        copy->SetInputType(0, ctStreamBoolean);
    else if (ActsAs(m_flags, wfDoubleStream, type, ctcDoubleStream))
        copy->SetInputType(0, ctStreamDouble);
    return copy;
}

void CInstWirelessOut::OnRemoved()
{
    CInst::OnRemoved();
    UnlinkAllReceivers();
}

void CInstWirelessOut::OnInserted()
{
    // The receivers come back with the next rebuild of the lists.
}

void CInstWirelessOut::Initialise()
{
    CInst::Initialise();
    if (GetEngine() && HasFixedStreamType())
        L2R_UpdateStreamType(NewTriggerId(), 0);
}

void CInstWirelessOut::InitialiseNoRedraw()
{
    CInst::InitialiseNoRedraw();
    if (m_receivers.empty() || IsQuietType(GetChannelType()))
        return;
    // Everything behind the receivers takes up the transmitted value.
    IModelEngine* engine = GetEngine();
    if (engine)
        engine->SuspendRedraws();
    const int id = NewTriggerId();
    ForEachReceiverOutput([id](CConnectorOut& out) { out.Trigger(id); });
    if (engine)
        engine->ResumeRedraws();
}

// ---- Input type ----------------------------------------------------------------------------

bool CInstWirelessOut::HasFixedStreamType()
{
    return IsFixedMonoOrPolyType(m_flags, GetChannelType());
}

void CInstWirelessOut::OnInputLinksChanged(short /*index*/)
{
    CConnectorIn* input = GetInput(0);
    if (!input)
        return;
    if (input->GetType() == ctTemplate) {
        const int source = input->GetSourceType();
        if (source != ctTemplate && source != ctNone)
            input->SetType(source);
    } else if (!(m_flags & wfFixed) && !input->HasLinks()) {
        input->SetType(ctTemplate);
    }
    if (input->HasLinks() && GetLabel().IsEmpty() && IsPropertiesPanelPort(input->GetLink(0)->GetSource()->GetOwner()))
        SetLabel(kPropertiesLabel);
}

void CInstWirelessOut::SetInputType(short index, int type)
{
    CConnectorIn* input = GetInput(index);
    if (!input)
        return;
    m_flags = type != ctTemplate ? wfFixed : 0;
    if (type == ctTemplate && input->HasLinks())
        type = input->GetSourceType();
    CInst::SetInputType(index, type);
    const BYTE streamBit = type == ctStream          ? wfFloatStream
                           : type == ctStreamBoolean ? wfBooleanStream
                           : type == ctStreamDouble  ? wfDoubleStream
                                                     : 0;
    if (streamBit) {
        m_flags |= streamBit;
        const int id = NewTriggerId();
        ForEachReceiverOutput([id](CConnectorOut& out) { out.UpdateStreamType(id); });
    } else if (HasFixedStreamType()) {
        input->SetInOutType(NewTriggerId(), type);
    }
}

bool CInstWirelessOut::IsInputTemplate(short index)
{
    return CInst::IsInputTemplate(index) || !(m_flags & wfFixed);
}

bool CInstWirelessOut::IsInputStream(short /*index*/)
{
    const int type = GetChannelType();
    return type == ctStream || ActsAs(m_flags, wfFloatStream, type, ctcFloatStream);
}

bool CInstWirelessOut::IsInputStreamBool(short /*index*/)
{
    const int type = GetChannelType();
    return type == ctStreamBoolean || ActsAs(m_flags, wfBooleanStream, type, ctcBooleanStream);
}

bool CInstWirelessOut::IsInputStreamDouble(short /*index*/)
{
    const int type = GetChannelType();
    return type == ctStreamDouble || ActsAs(m_flags, wfDoubleStream, type, ctcDoubleStream);
}

std::vector<int> CInstWirelessOut::GetAllowedInputTypes(short index)
{
    return index == 0 ? BuildConnectorTypeMenuOrder() : std::vector<int>();
}

void CInstWirelessOut::R2L_SetInOutType(int id, int type, short /*index*/)
{
    const int current = GetChannelType();
    const bool taken =
        current == ctStream || current == ctStreamBoolean || current == ctStreamDouble
        || (IsConnectorTypeOfClass(current, ctcFloatMonoOrPoly) && (!(m_flags & wfFixed) || (m_flags & wfFloatStream)))
        || (IsConnectorTypeOfClass(current, ctcBooleanMonoOrPoly)
            && (!(m_flags & wfFixed) || (m_flags & wfBooleanStream)))
        || (IsConnectorTypeOfClass(current, ctcDoubleMonoOrPoly)
            && (!(m_flags & wfFixed) || (m_flags & wfDoubleStream)));
    if (!taken)
        return; // a mono or poly type the user fixed stays
    CConnectorIn* input = GetInput(0);
    input->SetType(type);
    input->SetInOutType(id, type);
}

void CInstWirelessOut::L2R_UpdateStreamType(int id, short /*index*/)
{
    if (HasFixedStreamType()) {
        // The fixed type answers upstream instead of travelling on.
        if (!UpdateIfChanged(id, m_lastWaveId))
            return;
        if (CConnectorIn* input = GetInput(0))
            input->SetInOutType(NewTriggerId(), input->GetType());
        return;
    }
    ForEachReceiverOutput([id](CConnectorOut& out) { out.UpdateStreamType(id); });
}

// ---- Pushes --------------------------------------------------------------------------------

template <class Visit>
void CInstWirelessOut::ForEachReceiverOutput(Visit visit)
{
    // Indexed: a push may change the list (a receiver's consumer edits the schematic).
    for (std::size_t r = 0; r < m_receivers.size(); ++r)
        if (CConnectorOut* out = m_receivers[r]->GetOutput(0))
            visit(*out);
}

template <class Visit>
void CInstWirelessOut::ForEachReceiverOutputBackwards(Visit visit)
{
    for (std::size_t r = m_receivers.size(); r-- > 0;)
        if (r < m_receivers.size())
            if (CConnectorOut* out = m_receivers[r]->GetOutput(0))
                if (visit(*out))
                    return;
}

#define QM_R2L(...)
#define QM_L2R(name, result, base, module, input, output, link, ...)                                                   \
    QM_WIRELESS_IF(                                                                                                    \
        QM_WIRELESS_PUSH_, name, result CInstWirelessOut::L2R_##name QM_RELAY_UNUSED_PARAMS(__VA_ARGS__) {             \
            ForEachReceiverOutput([&](CConnectorOut& out) { out.name QM_RELAY_CONNECTOR_ARGS(__VA_ARGS__); });         \
        })
#define QM_SLOT(...)
#define QM_EVENT_SLOT
#include "model/RelayOperations.inc"

void CInstWirelessOut::L2R_TriggerId(int id, short /*index*/)
{
    ForEachReceiverOutput([id](CConnectorOut& out) { out.Trigger(id); });
}

void CInstWirelessOut::T_Event(CTimedEventBase* event, short /*index*/)
{
    ForEachReceiverOutput([event](CConnectorOut& out) { out.SendTimedEvent(event); });
}

bool CInstWirelessOut::L2R_SetCurrentProg(int program, short /*index*/, bool force)
{
    bool answer = false;
    ForEachReceiverOutput([&](CConnectorOut& out) { answer = out.SetCurrentProg(program, force); });
    return answer;
}

CHitRecord* CInstWirelessOut::L2R_GetMousePositionInfo(int id, const PointF& point, short /*index*/)
{
    CHitRecord* answer = nullptr;
    ForEachReceiverOutputBackwards([&](CConnectorOut& out) {
        answer = out.GetMousePositionInfo(id, point);
        return answer != nullptr;
    });
    return answer;
}

void CInstWirelessOut::L2R_MouseEvent(int id, CViewMouseEvent& event, short /*index*/)
{
    ForEachReceiverOutputBackwards([&](CConnectorOut& out) {
        out.MouseEvent(id, event);
        return false;
    });
}

CRule* CInstWirelessOut::L2R_GetRule(int id, short /*index*/)
{
    CConnectorOut* out = m_receivers.empty() ? nullptr : m_receivers[0]->GetOutput(0);
    return out ? out->GetRule(id) : nullptr;
}

bool CInstWirelessOut::L2R_StreamIsActive(int id, short /*index*/)
{
    for (CInstWirelessIn* receiver : m_receivers)
        if (CConnectorOut* out = receiver->GetOutput(0))
            if (out->StreamIsActive(id))
                return true;
    return false;
}

void CInstWirelessOut::L2R_GetWirelessOuts(int id, InstList& transmitters, short /*index*/)
{
    if (UpdateIfChanged(id, m_lastWaveId))
        transmitters.push_back(this);
}

// ---- Channel and receiver list -------------------------------------------------------------

CInstCustom* CInstWirelessOut::GetStartModule()
{
    CInstCustom* start = GetParent();
    if (start && GetTypeId() == kUpwardTypeId)
        start = start->GetParent();
    return start;
}

int CInstWirelessOut::GetChannelType()
{
    CConnectorIn* input = GetInput(0);
    return input ? input->GetType() : ctNone;
}

bool CInstWirelessOut::MatchesChannel(int type, const CString& label)
{
    return GetChannelType() == type && GetLabel() == label;
}

bool CInstWirelessOut::SameChannelAs(CInstWirelessOut* other)
{
    return other && MatchesChannel(other->GetChannelType(), other->GetLabel());
}

bool CInstWirelessOut::Matches(CInstWirelessIn* receiver)
{
    return receiver && MatchesChannel(receiver->GetChannelType(), receiver->GetLabel());
}

bool CInstWirelessOut::AddReceiverIfMatching(CInstWirelessIn* receiver)
{
    if (!Matches(receiver))
        return false;
    if (!Has(m_receivers, receiver))
        m_receivers.push_back(receiver);
    return true;
}

bool CInstWirelessOut::InsertReceiverAt(CInstWirelessIn* receiver, short order)
{
    if (!Matches(receiver))
        return false;
    if (Has(m_receivers, receiver))
        return true;
    const std::size_t at = order < 0 ? 0 : static_cast<std::size_t>(order);
    if (at < m_receivers.size())
        m_receivers.insert(m_receivers.begin() + static_cast<std::ptrdiff_t>(at), receiver);
    else
        m_receivers.push_back(receiver);
    return true;
}

bool CInstWirelessOut::IsFirstReceiver(CInstWirelessIn* receiver)
{
    return receiver && receiver->GetOrderIndex() == 0;
}

bool CInstWirelessOut::IsLastReceiver(CInstWirelessIn* receiver)
{
    return receiver && receiver->GetOrderIndex() == static_cast<short>(m_receivers.size() - 1);
}

void CInstWirelessOut::MoveReceiver(CInstWirelessIn* receiver, short position)
{
    const int size = static_cast<int>(m_receivers.size());
    const int from = receiver ? receiver->GetOrderIndex() : -1;
    if (size < 2 || from == position || from < 0 || from >= size || position < 0 || position >= size)
        return;
    if (m_receivers[static_cast<std::size_t>(from)] != receiver)
        return; // the order indices do not describe the list; renumbering first would
    m_receivers.erase(m_receivers.begin() + from);
    m_receivers.insert(m_receivers.begin() + position, receiver);
    RenumberReceivers();
}

void CInstWirelessOut::RenumberReceivers()
{
    for (std::size_t r = 0; r < m_receivers.size(); ++r)
        m_receivers[r]->SetOrderIndex(static_cast<short>(r));
}

void CInstWirelessOut::FindReceivers()
{
    // From here the list, not a record's paths, is what a save writes.
    m_pathsLoaded = false;
    m_loadedPaths.clear();
    const std::vector<CInstWirelessIn*> previous = m_receivers;
    m_receivers.clear();
    if (CInstCustom* start = GetStartModule())
        start->MatchWireless(this);
    for (CInstWirelessIn* receiver : m_receivers)
        if (!Has(previous, receiver))
            receiver->AddTransmitterIfMatching(this);
    for (CInstWirelessIn* receiver : previous)
        if (!Has(m_receivers, receiver))
            receiver->RemoveTransmitter(this);
    if (GetChannelType() == ctView) {
        // The list order is the stacking order of the views on the front panel.
        std::stable_sort(m_receivers.begin(), m_receivers.end(), [](CInstWirelessIn* a, CInstWirelessIn* b) {
            return a->GetOrderIndex() < b->GetOrderIndex();
        });
        RenumberReceivers();
    }
}

void CInstWirelessOut::ResolveLoadedReceivers()
{
    if (!m_pathsLoaded) {
        FindReceivers(); // a record from before the paths were stored
        return;
    }
    m_pathsLoaded = false;
    CInstCustom* start = GetStartModule();
    bool resolved = start != nullptr;
    for (const std::vector<int>& path : m_loadedPaths) {
        if (!resolved)
            break;
        CModuleRef found;
        if (!found.ResolvePath(CModuleRef(start), path, false)) {
            resolved = false;
            break;
        }
        CInst* component = found.GetComponent();
        if (component->GetTypeId() != CInstWirelessIn::kTypeId || !component->IsWirelessIn()) {
            if (GetRunMode() == 0) {
                CString text;
                text.Format(kNotWirelessText, static_cast<int>(component->GetTypeId()),
                            static_cast<LPCSTR>(ModulePathName(component)));
                AfxMessageBox(text, MB_OK);
            }
            resolved = false;
            break;
        }
        auto* receiver = static_cast<CInstWirelessIn*>(component);
        if (!Has(m_receivers, receiver))
            m_receivers.push_back(receiver);
        receiver->AddTransmitterIfMatching(this);
    }
    m_loadedPaths.clear();
    if (!resolved)
        FindReceivers();
}

void CInstWirelessOut::UnlinkAllReceivers()
{
    for (CInstWirelessIn* receiver : m_receivers)
        receiver->RemoveTransmitter(this);
    m_receivers.clear();
}

void CInstWirelessOut::RemoveReceiver(CInstWirelessIn* receiver)
{
    Remove(m_receivers, receiver);
}

void CInstWirelessOut::AppendReceivers(InstList& list)
{
    list.insert(list.end(), m_receivers.begin(), m_receivers.end());
}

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
    if (engine && !engine->IsLoading())
        m_orderIndex = Wrap16(m_orderIndex + kPastedOrderStep);
}

void CInstWirelessIn::SaveData(CArchive& ar)
{
    ar << static_cast<BYTE>(GetChannelType()) << m_flags << m_orderIndex;
}

CInst* CInstWirelessIn::Duplicate(CInstCustom* target)
{
    auto* copy = static_cast<CInstWirelessIn*>(CInst::Duplicate(target));
    if (!copy)
        return nullptr;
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
    for (CInstWirelessOut* transmitter : m_transmitters)
        transmitter->RemoveReceiver(this);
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
    const int linked = output->GetType() == ctTemplate ? output->GetLinkedInputType(NewTriggerId()) : ctNone;
    if (linked != ctTemplate && linked != ctNone) {
        output->SetType(linked);
    } else if ((m_flags & wfFixed) || output->HasLinks()) {
        if (ActsAsFloatStream()) {
            output->UpdateStreamType(NewTriggerId());
            CInst::SetOutputType(index, ctStream);
            output->UpdateStreamType(NewTriggerId());
            if (output->GetType() == ctStream)
                if (CConnectorIn* source = Source(0))
                    source->SetInOutType(NewTriggerId(), ctStream);
        }
    } else {
        output->SetType(ctTemplate);
    }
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
        mapped = type == ctPoly                                     ? ctPolyBoolean
                 : type == ctMono                                   ? ctMonoBoolean
                 : (type == ctPolyBoolean || type == ctMonoBoolean) ? type
                                                                    : ctStreamBoolean;
    } else if (current == ctStreamDouble
               || (IsConnectorTypeOfClass(current, ctcDoubleMonoOrPoly) && (loose || ActsAsFloatStream()))) {
        mapped = type == ctPoly                                      ? ctPolyDouble
                 : type == ctMono                                    ? ctMonoDouble
                 : type == ctMono4                                   ? ctMono4Double
                 : IsConnectorTypeOfClass(type, ctcDoubleMonoOrPoly) ? type
                                                                     : ctStreamDouble;
    } else {
        return;
    }
    output->SetType(mapped);
    for (std::size_t t = 0; t < m_transmitters.size(); ++t)
        m_transmitters[t]->R2L_SetInOutType(id, mapped, 0);
}

// ---- Pulls ---------------------------------------------------------------------------------

CConnectorIn* CInstWirelessIn::Source(std::size_t i) const
{
    return i < m_transmitters.size() ? m_transmitters[i]->GetInput(0) : nullptr;
}

namespace {

// Sums (or joins) pull(source) over the receiver's sources in list order.
template <class Value, class Pull>
Value Combine(const std::vector<CInstWirelessOut*>& transmitters, Pull pull)
{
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
    if (m_transmitters.size() == 1) {
        if (CConnectorIn* source = Source(0))
            source->AllocateOffsets(id, offset);
        return;
    }
    CMixState& mix = Mix();
    if (!UpdateIfChanged(id, mix.allocationId))
        return;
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
    if (m_transmitters.size() == 1)
        return Source(0) ? Source(0)->GetOffset(id) : 0;
    return Mix().offset;
}

void CInstWirelessIn::R2L_Compile(int id, int stage, BYTE* code, int& position, short /*index*/)
{
    if (m_transmitters.empty() || !IsStreamCapable() || stage < 0 || stage > 3)
        return;
    if (m_transmitters.size() == 1) {
        if (CConnectorIn* source = Source(0))
            source->Compile(id, stage, code, position);
        return;
    }
    CMixState& mix = Mix();
    if (!UpdateIfChanged(id, mix.compileIds[stage]))
        return;
    const std::vector<CConnectorIn*> sources = Sources(m_transmitters);
    for (CConnectorIn* source : sources)
        source->Compile(id, stage, code, position);
    const int kind = StreamPrecision(GetChannelType());
    std::vector<CombinedSource> parts;
    for (CConnectorIn* source : sources)
        parts.push_back({source->GetOffset(id), kind});
    AppendCombineCode(parts, kind, -1, mix.offset, stage, code, position);
}

void CInstWirelessIn::R2L_InitData(int id, CMonoSoundProcess* process, short /*index*/)
{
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
    for (CConnectorIn* source : Sources(m_transmitters)) {
        source->BusAllocateOffsets(name, id, offset);
        source->BusGetNames(id, names);
    }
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
    CConnectorOut* output = GetOutput(0);
    const int kind = StreamPrecision(output ? output->BusGetInputType(name, NewTriggerId()) : ctStream);
    CBusState& bus = Bus();
    const auto found = bus.offsets.find(name);
    const int itemOffset = found != bus.offsets.end() ? found->second : 0;
    std::vector<CombinedSource> parts;
    for (CConnectorIn* source : sources)
        parts.push_back({source->BusGetOffset(name, id), kind});
    AppendCombineCode(parts, kind, bus.scratchOffset, itemOffset, stage, code, position);
}
