/*
 * Pairs wireless transmitters with the receivers that have the same connector type and label. Each
 * side keeps plain pointers to the other, so both lists must change together: FindReceivers
 * rebuilds the transmitter's list and tells the receivers what changed, and each destructor takes
 * its object out of the other side's lists. The add and remove calls between the two classes
 * change one list only and never call back.
 */
#include "components/data/wireless/InstWirelessIn.h"
#include "components/data/wireless/InstWirelessOut.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"

#include <algorithm>

namespace {

// Erases the first match only, which is enough because entries are added after a check with Has.
// An entry that is not listed is ignored.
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

} // namespace

// ---- Transmitter ---------------------------------------------------------------------------

CInstWirelessOut::CInstWirelessOut(short typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(typeId == kUpwardTypeId ? kUpwardTypeId : kTypeId, synth, parent, x, y), m_createdTypeId(typeId)
{
}

CInstWirelessOut::~CInstWirelessOut()
{
    UnlinkAllReceivers();
}

int CInstWirelessOut::GetChannelType()
{
    CConnectorIn* input = GetInput(0);
    return input ? input->GetType() : ctNone;
}

// Type and label must both be equal; two ends with the same label but different types stay apart.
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

// The result says whether the receiver matches, not whether it was added: one that is listed
// already gives true again without a second entry.
bool CInstWirelessOut::AddReceiverIfMatching(CInstWirelessIn* receiver)
{
    if (!Matches(receiver))
        return false;
    if (!Has(m_receivers, receiver))
        m_receivers.push_back(receiver);
    return true;
}

void CInstWirelessOut::FindReceivers()
{
    // The old list is kept for comparison, since the search starts from an empty one.
    const std::vector<CInstWirelessIn*> previous = m_receivers;
    m_receivers.clear();
    CInstCustom* start = GetParent();
    // The upward type searches one level higher, from the parent's parent. Where there is none,
    // start becomes null, no search takes place and all previous receivers are released below.
    if (start && GetTypeId() == kUpwardTypeId)
        start = start->GetParent();
    if (start)
        start->MatchWireless(this);
    // Only differences are reported. If the list goes from A, B to B, C, then C gains this
    // transmitter, A loses it and B is not touched.
    for (CInstWirelessIn* receiver : m_receivers)
        if (!Has(previous, receiver))
            receiver->AddTransmitter(this);
    for (CInstWirelessIn* receiver : previous)
        if (!Has(m_receivers, receiver))
            receiver->RemoveTransmitter(this);
}

void CInstWirelessOut::UnlinkAllReceivers()
{
    // RemoveTransmitter leaves m_receivers alone, so the list can be walked here and emptied
    // afterwards.
    for (CInstWirelessIn* receiver : m_receivers)
        receiver->RemoveTransmitter(this);
    m_receivers.clear();
}

// Must not call back into the receiver: its destructor is walking m_transmitters when it calls
// this.
void CInstWirelessOut::RemoveReceiver(CInstWirelessIn* receiver)
{
    Remove(m_receivers, receiver);
}

void CInstWirelessOut::AppendReceivers(InstList& list)
{
    list.insert(list.end(), m_receivers.begin(), m_receivers.end());
}

// ---- Receiver --------------------------------------------------------------------------------

CInstWirelessIn::CInstWirelessIn(short /*typeId*/, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(kTypeId, synth, parent, x, y), m_createdTypeId(kTypeId)
{
}

CInstWirelessIn::~CInstWirelessIn()
{
    // The transmitters must not keep a receiver that is gone.
    for (CInstWirelessOut* transmitter : m_transmitters)
        transmitter->RemoveReceiver(this);
}

// A receiver has its channel type on output 0, where a transmitter has it on input 0.
int CInstWirelessIn::GetChannelType()
{
    CConnectorOut* output = GetOutput(0);
    return output ? output->GetType() : ctNone;
}

// Asks the transmitter, so both directions follow one matching rule.
bool CInstWirelessIn::Matches(CInstWirelessOut* transmitter)
{
    return transmitter && transmitter->Matches(this);
}

// Updates this side alone; the transmitter lists the receiver itself during its search.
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
