/*
 * Pairs transmitters and receivers that share a channel without a drawn link. A channel is the
 * pair of connector type and label: a transmitter takes its type from input 0, a receiver from
 * output 0. FindReceivers rebuilds a transmitter's list by a search from its start module and then
 * tells the receivers that joined or left, so each side holds plain pointers to the other. Both
 * destructors take the component out of the other side's lists. Loading restores type, flags and
 * receiver paths in the order in which SaveData writes them.
 */
#include "model/InstWirelessIn.h"
#include "model/InstWirelessOut.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorType.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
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

enum TransmitterFlags : BYTE { wfFixed = 1, wfFloatStream = 2, wfBooleanStream = 4, wfDoubleStream = 8 };

struct RetiredTypeRow {
    int stored;
    int current;
};
constexpr RetiredTypeRow kRetiredInputTypes[] = {{26, ctPoly}, {19, ctNone}, {10, ctFloatArray}};

// A stored 26 becomes ctPoly; a number without a row is taken as current and returned unchanged.
int CurrentInputType(int stored)
{
    for (const RetiredTypeRow& row : kRetiredInputTypes)
        if (row.stored == stored)
            return row.current;
    return stored;
}

// True when a fixed component holds a stream type without the flag for that stream kind. With
// flags 1 a float stream type qualifies; with flags 3 (wfFixed and wfFloatStream) the float clause
// no longer holds.
bool IsFixedMonoOrPolyType(BYTE flags, int type)
{
    if (!(flags & wfFixed))
        return false;
    return (!(flags & wfFloatStream) && IsConnectorTypeOfClass(type, ctcFloatStream))
           || (!(flags & wfBooleanStream) && IsConnectorTypeOfClass(type, ctcBooleanStream))
           || (!(flags & wfDoubleStream) && IsConnectorTypeOfClass(type, ctcDoubleStream));
}

// The index path from start down to target: at each level the position in
// the module's contents, or for a member of a hidden port set its entry
// behind the visible components. False when target is not below start.
bool PathFromModule(CInst* target, CInstCustom* start, std::vector<int>& path)
{
    path.clear();
    // Climbs from the target and puts each level's entry in front, so the path reads downwards:
    // entry 2 inside a module that is entry 5 of start gives 5, 2. A failed climb can leave a
    // partial path behind.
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
        path.insert(path.begin(), entry);
        if (module == start)
            return true;
    }
    return false;
}

} // namespace

// ---- Transmitter ---------------------------------------------------------------------------

CInstWirelessOut::CInstWirelessOut(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId == kUpwardTypeId ? kUpwardTypeId : kTypeId, engine, parent, x, y), m_createdTypeId(typeId)
{}

CInstWirelessOut::~CInstWirelessOut()
{
    // Receivers keep raw pointers to this transmitter, so they must drop them before it goes.
    UnlinkAllReceivers();
}

void CInstWirelessOut::LoadData(CArchive& ar, WORD version)
{
    CConnectorIn* input = GetInput(0);
    // These two type ids fix the channel type themselves and have no record to read; reading here
    // would eat the bytes of whatever follows.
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
    // A nonzero old value only meant fixed, so its other bits must not be taken for stream flags.
    if (version < kBooleanFlagsVersion && m_flags)
        m_flags = wfFixed;
    m_loadedPaths.clear();
    if (version >= kReceiverPathsVersion) {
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
            // An empty path marks a receiver that could not be located when saving, so it is not
            // kept.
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
    // Paths kept from loading are written back as they are; live receivers are turned into paths
    // only when there are none.
    std::vector<std::vector<int>> paths = m_loadedPaths;
    if (paths.empty()) {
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

CInstCustom* CInstWirelessOut::GetStartModule()
{
    CInstCustom* start = GetParent();
    // The upward kind searches one module higher; a parent that has no parent itself gives null.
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
    // True means that the receiver belongs to the channel, also when it was already listed.
    return true;
}

void CInstWirelessOut::FindReceivers()
{
    // With A and B before and B and C after the search, C gains this transmitter, A loses it and B
    // is left alone. Without a start module every earlier receiver is told to let go.
    const std::vector<CInstWirelessIn*> previous = m_receivers;
    m_receivers.clear();
    if (CInstCustom* start = GetStartModule())
        start->MatchWireless(this);
    for (CInstWirelessIn* receiver : m_receivers)
        if (!Has(previous, receiver))
            receiver->AddTransmitter(this);
    for (CInstWirelessIn* receiver : previous)
        if (!Has(m_receivers, receiver))
            receiver->RemoveTransmitter(this);
}

void CInstWirelessOut::UnlinkAllReceivers()
{
    // RemoveTransmitter edits only the receiver's own list, so m_receivers stays unchanged during
    // the loop.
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

CInstWirelessIn::CInstWirelessIn(short /*typeId*/, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(kTypeId, engine, parent, x, y), m_createdTypeId(kTypeId)
{}

CInstWirelessIn::~CInstWirelessIn()
{
    // The transmitters must not keep a receiver that is gone.
    for (CInstWirelessOut* transmitter : m_transmitters)
        transmitter->RemoveReceiver(this);
}

int CInstWirelessIn::GetChannelType()
{
    CConnectorOut* output = GetOutput(0);
    return output ? output->GetType() : ctNone;
}

bool CInstWirelessIn::Matches(CInstWirelessOut* transmitter)
{
    // The transmitter makes the comparison, so both sides use one matching rule.
    return transmitter && transmitter->Matches(this);
}

void CInstWirelessIn::AddTransmitter(CInstWirelessOut* transmitter)
{
    if (!Has(m_transmitters, transmitter))
        m_transmitters.push_back(transmitter);
}

void CInstWirelessIn::RemoveTransmitter(CInstWirelessOut* transmitter)
{
    Remove(m_transmitters, transmitter);
}

void CInstWirelessIn::AppendTransmitters(InstList& list)
{
    list.insert(list.end(), m_transmitters.begin(), m_transmitters.end());
}
