// Wireless searches over the module tree. A transmitter's search starts in
// its own module (type 419: the module above) and goes down; a module below
// that holds a transmitter of its own on the same channel shadows it.

#include "model/InstCustom.h"
#include "model/InstWirelessIn.h"
#include "model/InstWirelessOut.h"

#include <algorithm>

namespace {

constexpr LPCSTR kPropertiesLabel = "Properties";

bool IsUpward(CInst* component)
{
    return component->GetTypeId() == CInstWirelessOut::kUpwardTypeId;
}

// On the transmitter's channel, or on (type, label) when type >= 0.
bool OnEitherChannel(CInstWirelessOut* candidate, CInstWirelessOut* transmitter, int type, const CString& label)
{
    return (transmitter && candidate->SameChannelAs(transmitter))
           || (type >= 0 && candidate->MatchesChannel(type, label));
}

bool ForReceiver(CInstWirelessOut* candidate, CInstWirelessIn* receiver, int type, const CString& label)
{
    return receiver ? receiver->Matches(candidate) || (type >= 0 && candidate->MatchesChannel(type, label))
                    : candidate->MatchesChannel(type, label);
}

// Gathers the transmitters that serve one level: ordinary ones standing in it, and upward ones
// standing in its direct child modules. An upward one found in the level itself is passed over, as
// it serves the level above.
template <class Match>
void CollectLevel(CModuleContents& contents, InstList& list, Match match)
{
    for (int i = 0; i < contents.GetComponentCount(); ++i) {
        CInst* c = contents.GetComponent(i);
        if (!c)
            continue;
        if (c->IsWirelessOut() && !IsUpward(c) && match(static_cast<CInstWirelessOut*>(c)))
            list.push_back(c);
        if (!c->IsCustom())
            continue;
        CModuleContents& inside = static_cast<CInstCustom*>(c)->GetContents();
        for (int j = 0; j < inside.GetComponentCount(); ++j) {
            CInst* d = inside.GetComponent(j);
            if (d && d->IsWirelessOut() && IsUpward(d) && match(static_cast<CInstWirelessOut*>(d)))
                list.push_back(d);
        }
    }
}

void Rebuild(const InstList& transmitters)
{
    for (CInst* t : transmitters)
        static_cast<CInstWirelessOut*>(t)->FindReceivers();
}

} // namespace

// Upward transmitters in this module do not count, since they work for the level above; the
// transmitter itself is skipped so that it cannot shadow itself.
bool CInstCustom::HoldsSameChannelOut(CInstWirelessOut* transmitter)
{
    for (int i = 0; i < m_contents.GetComponentCount(); ++i) {
        CInst* c = m_contents.GetComponent(i);
        if (c && c != transmitter && c->IsWirelessOut() && !IsUpward(c)
            && static_cast<CInstWirelessOut*>(c)->SameChannelAs(transmitter))
            return true;
    }
    return false;
}

// The counterpart of HoldsSameChannelOut for upward transmitters: those in direct child modules
// act at this level and compete for it.
bool CInstCustom::HoldsModuleOutInChild(CInstWirelessOut* transmitter)
{
    for (int i = 0; i < m_contents.GetComponentCount(); ++i) {
        CInst* c = m_contents.GetComponent(i);
        if (!c || !c->IsCustom())
            continue;
        CModuleContents& inside = static_cast<CInstCustom*>(c)->GetContents();
        for (int j = 0; j < inside.GetComponentCount(); ++j) {
            CInst* d = inside.GetComponent(j);
            if (d && d != transmitter && d->IsWirelessOut() && IsUpward(d)
                && static_cast<CInstWirelessOut*>(d)->SameChannelAs(transmitter))
                return true;
        }
    }
    return false;
}

// Links the transmitter to matching receivers below its home level, one level per call. Receivers
// standing in the home level itself are not linked, because a transmitter serves the levels
// beneath it.
void CInstCustom::MatchWireless(CInstWirelessOut* transmitter)
{
    bool own = transmitter->GetParent() == this;
    // An upward transmitter's home is the parent of the module that holds it. Its own module
    // returns at once, so the receivers beside it stay free for a transmitter from further out.
    if (IsUpward(transmitter)) {
        if (own)
            return;
        own = transmitter->GetParent() && transmitter->GetParent()->GetParent() == this;
    }
    bool shadowed = false;
    bool descendAll = true;
    if (!own) {
        // The transmitters of the active hidden port sets shadow too, and a
        // front-panel set's receiver that takes the transmitter ends the
        // descent: the module's own panel passes the view on from there.
        shadowed = HoldsSameChannelOut(transmitter)
                   || (IsGuiPortsActive() && GetGuiPortsWirelessOut()->SameChannelAs(transmitter))
                   || (IsPropertiesPortsActive() && GetPropertiesPortsWirelessOut()->SameChannelAs(transmitter));
        // Kept apart from the test above because the call also links the panel's receiver, which
        // has to happen even when the module is already shadowed.
        if (IsGuiPortsActive() && transmitter->AddReceiverIfMatching(GetGuiPortsWirelessIn()))
            shadowed = true;
        descendAll = !shadowed && !HoldsModuleOutInChild(transmitter);
    }
    for (int i = 0; i < m_contents.GetComponentCount(); ++i) {
        CInst* c = m_contents.GetComponent(i);
        if (!c)
            continue;
        // Receivers of this module are linked even when it is shadowed: a transmitter standing
        // here takes over only from the next level down.
        if (!own && c->IsWirelessIn()) {
            transmitter->AddReceiverIfMatching(static_cast<CInstWirelessIn*>(c));
            continue;
        }
        if (!c->IsCustom())
            continue; // property modules are searched once components can open them
        auto* module = static_cast<CInstCustom*>(c);
        // Say T stands at the root and module A below it holds B, with an upward transmitter U on
        // the same channel, and C. In A nothing shadows T, but descendAll is false. C is skipped,
        // since U serves it; B is entered, since U does not reach its own module and B's receivers
        // still need T.
        if (descendAll) {
            module->MatchWireless(transmitter);
        } else if (!shadowed) {
            // Only into the modules whose own upward transmitter on the channel serves them.
            InstList upward;
            module->CollectWirelessOuts(upward);
            if (std::any_of(upward.begin(), upward.end(),
                            [&](CInst* t) { return static_cast<CInstWirelessOut*>(t)->SameChannelAs(transmitter); }))
                module->MatchWireless(transmitter);
        }
    }
}

// Stops after the nearest level that yields a match, but takes all matches of that level. The list
// has to be empty on entry, or no level is searched.
void CInstCustom::FindWirelessOuts(CInstWirelessOut* transmitter, InstList& list, int type, const CString& label)
{
    for (CInstCustom* level = this; level && list.empty(); level = level->GetParent())
        CollectLevel(level->m_contents, list,
                     [&](CInstWirelessOut* candidate) { return OnEitherChannel(candidate, transmitter, type, label); });
}

// Unlike FindWirelessOuts this goes on up to the root. The result is a list of candidates:
// shadowing is not considered here.
void CInstCustom::FindOutsForReceiver(CInstWirelessIn* receiver, InstList& list, int type, const CString& label)
{
    for (CInstCustom* level = this; level; level = level->GetParent())
        CollectLevel(level->m_contents, list,
                     [&](CInstWirelessOut* candidate) { return ForReceiver(candidate, receiver, type, label); });
}

// Goes through all nested modules; a receiver that already has a transmitter is left out.
void CInstCustom::CollectUnlinkedWirelessIns(InstList& list)
{
    for (int i = 0; i < m_contents.GetComponentCount(); ++i) {
        CInst* c = m_contents.GetComponent(i);
        if (!c)
            continue;
        if (c->IsWirelessIn() && !static_cast<CInstWirelessIn*>(c)->HasTransmitter())
            list.push_back(c);
        else if (c->IsCustom())
            static_cast<CInstCustom*>(c)->CollectUnlinkedWirelessIns(list);
    }
}

// Collects upward transmitters only, and only those standing directly in this module.
void CInstCustom::CollectWirelessOuts(InstList& list)
{
    for (int i = 0; i < m_contents.GetComponentCount(); ++i) {
        CInst* c = m_contents.GetComponent(i);
        if (c && c->IsWirelessOut() && IsUpward(c))
            list.push_back(c);
    }
}

bool CInstCustom::HasWirelessOutComponent()
{
    InstList list;
    CollectWirelessOuts(list);
    return !list.empty();
}

// Covers the whole subtree and both kinds of transmitter.
void CInstCustom::RefreshWirelessOuts()
{
    for (int i = 0; i < m_contents.GetComponentCount(); ++i) {
        CInst* c = m_contents.GetComponent(i);
        if (!c)
            continue;
        if (c->IsWirelessOut())
            static_cast<CInstWirelessOut*>(c)->FindReceivers();
        else if (c->IsCustom())
            static_cast<CInstCustom*>(c)->RefreshWirelessOuts();
    }
}

// Restricted to direct components whose label is exactly the properties label; nested modules are
// not entered.
void CInstCustom::RefreshPropertiesWirelessOuts()
{
    for (int i = 0; i < m_contents.GetComponentCount(); ++i) {
        CInst* c = m_contents.GetComponent(i);
        if (c && c->IsWirelessOut() && c->GetLabel() == kPropertiesLabel)
            static_cast<CInstWirelessOut*>(c)->FindReceivers();
    }
}

// Relinks a component that stands in this module. For a transmitter or receiver, type and label
// name a second channel to be searched along with the component's own; a type below 0 leaves it
// out.
void CInstCustom::LinkWirelessByLabel(CInst* component, int type, const CString& label)
{
    if (!component)
        return;
    if (component->IsWirelessOut()) {
        auto* transmitter = static_cast<CInstWirelessOut*>(component);
        CInstCustom* from = GetParent();
        // An upward transmitter acts one level higher, so the outer transmitters it can shadow
        // begin one level higher too.
        if (from && IsUpward(component))
            from = from->GetParent();
        if (from) {
            InstList found;
            from->FindWirelessOuts(transmitter, found, type, label);
            // The nearest outer transmitters search again because this one may now shadow part of
            // what they reached. In the root there are none, and the transmitter just finds its
            // own receivers.
            Rebuild(found);
        }
        transmitter->FindReceivers();
    } else if (component->IsWirelessIn()) {
        CInstCustom* from = GetParent();
        // Transmitters serve the levels below them, so nothing can feed a receiver that stands in
        // the root.
        if (!from)
            return;
        auto* receiver = static_cast<CInstWirelessIn*>(component);
        InstList found, feeding;
        from->FindOutsForReceiver(receiver, found, type, label);
        // Works on a separate list, because the loop removes entries from the receiver's own.
        receiver->AppendTransmitters(feeding);
        for (CInst* t : feeding)
            if (std::find(found.begin(), found.end(), t) == found.end()) {
                // Both sides forget each other, so neither keeps a stale pointer.
                receiver->RemoveTransmitter(static_cast<CInstWirelessOut*>(t));
                static_cast<CInstWirelessOut*>(t)->RemoveReceiver(receiver);
            }
        Rebuild(found);
    } else if (component->IsCustom()) {
        auto* module = static_cast<CInstCustom*>(component);
        InstList unlinked;
        module->CollectUnlinkedWirelessIns(unlinked);
        for (CInst* r : unlinked) {
            InstList found;
            // The search starts in this module, as even a receiver directly inside the component
            // already lies one level below it.
            FindOutsForReceiver(static_cast<CInstWirelessIn*>(r), found, 0, CString());
            Rebuild(found);
        }
        InstList upward;
        module->CollectWirelessOuts(upward);
        // Upward transmitters inside the component serve this level, so each is relinked through
        // the module that holds it.
        for (CInst* t : upward)
            module->LinkWirelessByLabel(t, 0, CString());
    }
}
