// Bus forms of the connectors' stream data: the items of a Bus connection
// get their data offsets, and an input with several links sums each item
// of all its links into a slot of its own.

#include "model/ConnectorStreamData.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/Inst.h"
#include "model/Link.h"
#include "model/RunTimeId.h"

#include <vector>

// ---- Bus inputs --------------------------------------------------------------------------

CBusOffsetMap& CConnectorIn::EnsureBusOffsetMap()
{
    // Asked for where an input has two or more links, so a singly linked input needs no map. Once
    // made it stays, even if links are removed later, which is why BusGetOffset checks the link
    // count as well as the pointer.
    if (!m_busOffsets)
        m_busOffsets = std::make_unique<CBusOffsetMap>();
    return *m_busOffsets;
}

void CConnectorIn::BusAllocateOffsets(const CString& name, int id, int& offset)
{
    // An input can be reached more than once in a pass; a repeated id must not claim slots again,
    // so offset is left untouched.
    if (!UpdateIfChanged(id, m_lastAllocationId))
        return;
    if (m_links.size() < 2) {
        if (CConnectorOut* source = m_links.empty() ? nullptr : m_links[0]->GetSource())
            source->BusAllocateOffsets(name, id, offset);
        return;
    }
    // The sources take their space first, each moving offset on, and this input's slots follow. If
    // offset is 64 after the sources and the names are A and B, ownOffset is 64, A gets 96, B gets
    // 128, and the caller continues at 160.
    CBusOffsetMap& map = EnsureBusOffsetMap();
    StringArray names;
    for (CLink* link : m_links) {
        if (CConnectorOut* source = link->GetSource()) {
            source->BusAllocateOffsets(name, id, offset);
            source->BusGetNames(id, names);
        }
    }
    map.ownOffset = offset;
    offset += 32;
    map.itemOffsets.clear();
    // A name that comes again takes the later slot; the earlier one stays unused.
    for (const CString& item : names) {
        map.itemOffsets[item] = offset;
        offset += 32;
    }
}

// Needs the slots from BusAllocateOffsets. The sources' code is written ahead of the summing code,
// because the sum reads what they produce; position carries the write place through all these
// calls.
void CConnectorIn::BusCompile(const CString& name, int id, int stage, BYTE* code, int& position)
{
    if (m_links.size() < 2) {
        if (CConnectorOut* source = m_links.empty() ? nullptr : m_links[0]->GetSource())
            source->BusCompile(name, id, stage, code, position);
        return;
    }
    CBusOffsetMap& map = EnsureBusOffsetMap();
    for (CLink* link : m_links)
        if (CConnectorOut* source = link->GetSource())
            source->BusCompile(name, id, stage, code, position);
    // An item without a slot of its own is read from the first link
    // (BusGetOffset), so there is nothing to sum; storing a sum at offset 0
    // would overwrite the zero area that unlinked inputs read.
    const auto item = map.itemOffsets.find(name);
    if (item == map.itemOffsets.end())
        return;
    CInst* owner = GetOwner();
    const int precision =
        StreamPrecision(owner ? owner->L2R_BusGetInputType(name, id, static_cast<short>(GetIndex())) : 0);
    // A link without a source still gets an entry, at offset 0, so the list matches the links one
    // for one. All entries carry the precision the owner reports for this item.
    std::vector<CombinedSource> sources;
    for (CLink* link : m_links) {
        CConnectorOut* source = link->GetSource();
        sources.push_back({source ? source->BusGetOffset(name, id) : 0, precision});
    }
    AppendCombineCode(sources, precision, map.ownOffset, item->second, stage, code, position);
}

void CConnectorIn::BusInitData(const CString& name, int id, CMonoSoundProcess* process)
{
    // With several links, a call repeating the last id and name stops here; the same id with
    // another name goes on, since each item needs its own pass. With fewer than two links nothing
    // is remembered and the call is simply passed along.
    if (m_links.size() >= 2) {
        CBusOffsetMap& map = EnsureBusOffsetMap();
        if (id == map.lastId && name == map.lastName)
            return;
        map.lastId = id;
        map.lastName = name;
    }
    for (CLink* link : m_links)
        if (CConnectorOut* source = link->GetSource())
            source->BusInitData(name, id, process);
}

void CConnectorIn::BusInitSound(const CString& name, int id, CPolyInitInfo* info)
{
    for (CLink* link : m_links)
        if (CConnectorOut* source = link->GetSource())
            source->BusInitSound(name, id, info);
}

// Where several links are summed, the reader must get the slot that BusCompile fills. A single
// link, or a name without a slot, is answered by the first link's source, and 0 comes back when
// there is none.
int CConnectorIn::BusGetOffset(const CString& name, int id)
{
    if (m_links.size() >= 2 && m_busOffsets) {
        const auto item = m_busOffsets->itemOffsets.find(name);
        if (item != m_busOffsets->itemOffsets.end())
            return item->second;
    }
    CConnectorOut* first = m_links.empty() ? nullptr : m_links[0]->GetSource();
    return first ? first->BusGetOffset(name, id) : 0;
}

// ---- Bus outputs -------------------------------------------------------------------------

void CConnectorOut::BusAllocateOffsets(const CString& name, int id, int& offset)
{
    // One output can feed several inputs, each of which calls here during the same pass. The id
    // check lets the owner allocate once, so the later inputs find the offsets already set.
    if (!UpdateIfChanged(id, m_lastAllocationId))
        return;
    if (CInst* owner = GetOwner())
        owner->R2L_BusAllocateOffsets(name, id, offset, static_cast<short>(GetIndex()));
}

// The output holds no bus data of its own: it adds its index so that the owner knows which output
// is meant. The initialisation calls and the offset query below work the same way, and without an
// owner the query gives 0.
void CConnectorOut::BusCompile(const CString& name, int id, int stage, BYTE* code, int& position)
{
    if (CInst* owner = GetOwner())
        owner->R2L_BusCompile(name, id, stage, code, position, static_cast<short>(GetIndex()));
}

void CConnectorOut::BusInitData(const CString& name, int id, CMonoSoundProcess* process)
{
    if (CInst* owner = GetOwner())
        owner->R2L_BusInitData(name, id, process, static_cast<short>(GetIndex()));
}

void CConnectorOut::BusInitSound(const CString& name, int id, CPolyInitInfo* info)
{
    if (CInst* owner = GetOwner())
        owner->R2L_BusInitSound(name, id, info, static_cast<short>(GetIndex()));
}

int CConnectorOut::BusGetOffset(const CString& name, int id)
{
    CInst* owner = GetOwner();
    return owner ? owner->R2L_BusGetOffset(name, id, static_cast<short>(GetIndex())) : 0;
}
