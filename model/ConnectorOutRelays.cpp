// An output's relays: pulls that arrive over a link go to the owner's R2L
// operation with this output's index; pushes it starts go over its links to
// the consuming inputs in list order (mouse queries and events last to
// first). The rows of the relay table first, then the operations with rules
// of their own.

#include "model/ConnectorOut.h"

#include "model/ConnectorType.h"
#include "model/Inst.h"
#include "model/Link.h"
#include "model/RelayHelpers.h"
#include "model/ViewMouseEvent.h"

// ---- The rows of RelayOperations.inc ---------------------------------------------------

#define QM_R2L(name, result, base, module, input, output, link, ...)                                                   \
    QM_CONNECTOR_RELAY(CConnectorOut, R2L_, output, name, result, __VA_ARGS__)
// Both directions pass on the row's output column, where the input's relays pass the input column,
// so one row can set a different rule for each side.
#define QM_L2R(name, result, base, module, input, output, link, ...)                                                   \
    QM_CONNECTOR_RELAY(CConnectorOut, L2R_, output, name, result, __VA_ARGS__)
// Defined as empty so that the slot rows of the table produce no code here.
#define QM_SLOT(...)
#define QM_EVENT_SLOT
#include "model/RelayOperations.inc"

// ---- Special ------------------------------------------------------------------------------------

Gdiplus::Color* CConnectorOut::GetColor(int id)
{
    CInst* owner = GetOwner();
    // The pointer is the owner's answer, handed on unchanged; null means no owner or no colour
    // from it.
    return owner ? owner->R2L_GetColor(id, static_cast<short>(GetIndex())) : nullptr;
}

Gdiplus::Bitmap* CConnectorOut::GetBitmap(int id)
{
    CInst* owner = GetOwner();
    return owner ? owner->R2L_GetBitmap(id, static_cast<short>(GetIndex())) : nullptr;
}

void CConnectorOut::SetInOutType(int id, int type)
{
    CInst* owner = GetOwner();
    if (owner && HasLinks())
        owner->R2L_SetInOutType(id, type, static_cast<short>(GetIndex()));
}

CHitRecord* CConnectorOut::GetMousePositionInfo(int id, const PointF& point)
{
    CHitRecord* answer = nullptr;
    ForEachLinkBackwards(m_links, [&](CLink* link) {
        answer = link->GetMousePositionInfo(id, point);
        // Returning true ends the walk. With links A, B and C where A and B would both answer, C
        // is asked first, then B, and A is never reached.
        return answer != nullptr;
    });
    return answer;
}

void CConnectorOut::MouseEvent(int id, CViewMouseEvent& event)
{
    ForEachLinkBackwards(m_links, [&](CLink* link) {
        link->MouseEvent(id, event);
        // Either flag ends the walk. Otherwise the links earlier in the list get the same event
        // object, with whatever changes the later ones made to it.
        return event.m_handled || event.m_stop;
    });
}

bool CConnectorOut::SetCurrentProg(int program, bool force)
{
    bool answer = false;
    // The answer is overwritten at each step and never ends the walk, so every link gets the
    // program: true followed by false returns false, and no links at all return false.
    ForEachLink(m_links, [&](CLink* link) { answer = link->SetCurrentProg(program, force); });
    return answer;
}

int CConnectorOut::BusGetInputType(const CString& name, int id)
{
    for (std::size_t l = 0; l < m_links.size(); ++l) {
        const int type = m_links[l]->BusGetInputType(name, id);
        // Inputs without a real type are passed over, so the first link in list order that has one
        // decides.
        if (type != ctNone && type != ctTemplate)
            return type;
    }
    return ctNone;
}

bool CConnectorOut::StreamIsActive(int id)
{
    // Stops at the first active consumer; an output without links is inactive.
    for (std::size_t l = 0; l < m_links.size(); ++l)
        if (m_links[l]->StreamIsActive(id))
            return true;
    return false;
}

void CConnectorOut::GetPolyStreamEndPoints(int id, PolyStreamEndPointSet& set)
{
    if (IsConnectorTypeOfClass(GetType(), ctcAnyStream))
        ForEachLink(m_links, [&](CLink* link) { link->GetPolyStreamEndPointsL2R(id, set); });
}

void CConnectorOut::BusGetPolyStreamEndPoints(const CString& name, int id, PolyStreamEndPointSet& set)
{
    // Only a bus output has named members to follow, so other types add nothing to the set.
    if (GetType() == ctBus)
        ForEachLink(m_links, [&](CLink* link) { link->BusGetPolyStreamEndPointsL2R(name, id, set); });
}

void CConnectorOut::CollectPolyStreamEndPoints(int id, PolyStreamEndPointSet& set)
{
    CInst* owner = GetOwner();
    if (!owner || !IsConnectorTypeOfClass(GetType(), ctcAnyStream))
        return;
    // Both directions are gathered into the same set: first what the owner finds behind this
    // output, then what lies beyond its links.
    owner->R2L_GetPolyStreamEndPoints(id, set, static_cast<short>(GetIndex()));
    GetPolyStreamEndPoints(id, set);
}

void CConnectorOut::CollectBusPolyStreamEndPoints(const CString& name, int id, PolyStreamEndPointSet& set)
{
    CInst* owner = GetOwner();
    if (!owner)
        return;
    // The owner is asked whatever the type. The walk over the links that follows makes its own
    // test and adds nothing unless this is a bus.
    owner->R2L_BusGetPolyStreamEndPoints(name, id, set, static_cast<short>(GetIndex()));
    BusGetPolyStreamEndPoints(name, id, set);
}
