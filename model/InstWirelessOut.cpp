#include "model/InstWirelessOut.h"
#include "model/InstWirelessIn.h"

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

REGISTER_COMPONENT_CLASS(CInstWirelessOut, CreateComponentOf<CInstWirelessOut>);

// ---- Transmitter ---------------------------------------------------------------------------

CInstWirelessOut::CInstWirelessOut(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId == kUpwardTypeId ? kUpwardTypeId : kTypeId, engine, parent, x, y), m_createdTypeId(typeId)
{}

CInstWirelessOut::~CInstWirelessOut()
{
    if (IsEngineClosing())
        return;
    UnlinkAllReceivers();
    // Nor may a receiver that is out of the schematic keep it.
    for (CInstWirelessIn* absent : m_absent)
        absent->RemoveTransmitter(this);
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
    Remove(m_absent, receiver);
    if (!Matches(receiver))
        return false;
    if (Has(m_receivers, receiver))
        return true;
    if (GetChannelType() != ctView) {
        const std::size_t at = order < 0 ? 0 : static_cast<std::size_t>(order);
        m_receivers.insert(m_receivers.begin() + static_cast<std::ptrdiff_t>(std::min(at, m_receivers.size())),
                           receiver);
        return true;
    }
    // Views: the list stays in the order of the indices, and the receiver
    // goes before the first one that comes after it. Only a receiver whose
    // index another has taken meanwhile makes the list number itself again.
    const auto after = std::find_if(m_receivers.begin(), m_receivers.end(),
                                    [order](CInstWirelessIn* listed) { return listed->GetOrderIndex() > order; });
    const bool taken = after != m_receivers.begin() && (*std::prev(after))->GetOrderIndex() == order;
    m_receivers.insert(after, receiver);
    if (taken)
        RenumberReceivers();
    return true;
}

void CInstWirelessOut::SetReceiverAbsent(CInstWirelessIn* receiver)
{
    if (!Has(m_receivers, receiver))
        return;
    Remove(m_receivers, receiver);
    if (!Has(m_absent, receiver))
        m_absent.push_back(receiver);
}

int CInstWirelessOut::GetReceiverPosition(CInstWirelessIn* receiver) const
{
    const auto found = std::find(m_receivers.begin(), m_receivers.end(), receiver);
    return found == m_receivers.end() ? -1 : static_cast<int>(found - m_receivers.begin());
}

bool CInstWirelessOut::IsFirstReceiver(CInstWirelessIn* receiver)
{
    return receiver && !m_receivers.empty() && m_receivers.front() == receiver;
}

bool CInstWirelessOut::IsLastReceiver(CInstWirelessIn* receiver)
{
    return receiver && !m_receivers.empty() && m_receivers.back() == receiver;
}

void CInstWirelessOut::MoveReceiver(CInstWirelessIn* receiver, short position)
{
    const int size = static_cast<int>(m_receivers.size());
    const int from = GetReceiverPosition(receiver);
    if (size < 2 || from == position || from < 0 || position < 0 || position >= size)
        return;
    m_receivers.erase(m_receivers.begin() + from);
    m_receivers.insert(m_receivers.begin() + position, receiver);
    RenumberReceivers();
}

void CInstWirelessOut::RenumberReceivers()
{
    // The indices of receivers that are out of the schematic for now stay
    // theirs, so that they come back to their places.
    std::vector<short> held;
    for (CInstWirelessIn* absent : m_absent)
        held.push_back(absent->GetOrderIndex());
    std::sort(held.begin(), held.end());
    short next = 0;
    for (CInstWirelessIn* receiver : m_receivers) {
        while (std::binary_search(held.begin(), held.end(), next))
            ++next;
        receiver->SetOrderIndex(next++);
    }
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
    for (CInstWirelessIn* receiver : m_receivers) {
        Remove(m_absent, receiver);
        if (!Has(previous, receiver))
            receiver->AddTransmitterIfMatching(this);
    }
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
    Remove(m_absent, receiver);
}

void CInstWirelessOut::AppendReceivers(InstList& list)
{
    list.insert(list.end(), m_receivers.begin(), m_receivers.end());
}
