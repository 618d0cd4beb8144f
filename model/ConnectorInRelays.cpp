// An input's relays: pulls it starts go over its links to the producing
// outputs (first link only, or every link); pushes that arrive over a link
// go to the owner's L2R operation with this input's index. The rows of the
// relay table first, then the operations with rules of their own.

#include "model/ConnectorIn.h"

#include "model/ConnectorType.h"
#include "model/Inst.h"
#include "model/Link.h"
#include "model/RelayHelpers.h"

// ---- The rows of RelayOperations.inc ---------------------------------------------------

#define QM_R2L(name, result, base, module, input, output, link, ...)                                                   \
    QM_RELAY_CAT(QM_IN_PULL_, input)                                                                                   \
    (name, result, QM_RELAY_CONNECTOR_PARAMS(__VA_ARGS__), QM_RELAY_CONNECTOR_ARGS(__VA_ARGS__))
#define QM_IN_PULL_First(name, result, params, args)                                                                   \
    result CConnectorIn::name params                                                                                   \
    {                                                                                                                  \
        return AskFirstLink(m_links, [&](CLink* link) { return link->name args; });                                    \
    }
#define QM_IN_PULL_Every(name, result, params, args)                                                                   \
    result CConnectorIn::name params                                                                                   \
    {                                                                                                                  \
        ForEachLink(m_links, [&](CLink* link) { link->name args; });                                                   \
    }
#define QM_IN_PULL_Own(...)
#define QM_L2R(name, result, base, module, input, output, link, ...)                                                   \
    QM_RELAY_CAT(QM_IN_PUSH_, input)                                                                                   \
    (name, result, QM_RELAY_CONNECTOR_PARAMS(__VA_ARGS__), QM_RELAY_INSTANCE_ARGS(__VA_ARGS__))
#define QM_IN_PUSH_Owner(name, result, params, args)                                                                   \
    result CConnectorIn::name params                                                                                   \
    {                                                                                                                  \
        CInst* owner = GetOwner();                                                                                     \
        const short index = static_cast<short>(GetIndex());                                                            \
        return owner ? owner->L2R_##name args : RelayNeutral<result>();                                                \
    }
#define QM_IN_PUSH_Own(...)
#define QM_SLOT(...)
#define QM_EVENT_SLOT
#include "model/RelayOperations.inc"
#undef QM_IN_PULL_First
#undef QM_IN_PULL_Every
#undef QM_IN_PULL_Own
#undef QM_IN_PUSH_Owner
#undef QM_IN_PUSH_Own

// ---- Special ------------------------------------------------------------------------------------

Gdiplus::Color* CConnectorIn::GetColor(int id)
{
    return AskFirstLink(m_links, [&](CLink* link) { return link->GetColor(id); });
}

Gdiplus::Bitmap* CConnectorIn::GetBitmap(int id)
{
    return AskFirstLink(m_links, [&](CLink* link) { return link->GetBitmap(id); });
}

void CConnectorIn::SetInOutType(int id, int type)
{
    SetType(type);
    ForEachLink(m_links, [&](CLink* link) { link->SetInOutType(id, type); });
}

void CConnectorIn::SetCapture(int id)
{
    ForEachLink(m_links, [&](CLink* link) { link->SetCapture(id); });
}

CWndArea* CConnectorIn::GetWndArea(int id, const RectF& area, float scale)
{
    for (std::size_t l = 0; l < m_links.size(); ++l)
        if (CWndArea* answer = m_links[l]->GetWndArea(id, area, scale))
            return answer;
    return nullptr;
}

void CConnectorIn::GetPolyStreamEndPoints(int id, PolyStreamEndPointSet& set)
{
    if (IsConnectorTypeOfClass(GetType(), ctcAnyStream))
        ForEachLink(m_links, [&](CLink* link) { link->GetPolyStreamEndPointsR2L(id, set); });
}

void CConnectorIn::BusGetPolyStreamEndPoints(const CString& name, int id, PolyStreamEndPointSet& set)
{
    ForEachLink(m_links, [&](CLink* link) { link->BusGetPolyStreamEndPointsR2L(name, id, set); });
}

void CConnectorIn::CollectPolyStreamEndPoints(int id, PolyStreamEndPointSet& set)
{
    CInst* owner = GetOwner();
    if (!owner || !IsConnectorTypeOfClass(GetType(), ctcAnyStream))
        return;
    owner->L2R_GetPolyStreamEndPoints(id, set, static_cast<short>(GetIndex()));
    GetPolyStreamEndPoints(id, set);
}

void CConnectorIn::CollectBusPolyStreamEndPoints(const CString& name, int id, PolyStreamEndPointSet& set)
{
    if (CInst* owner = GetOwner())
        owner->L2R_BusGetPolyStreamEndPoints(name, id, set, static_cast<short>(GetIndex()));
}

void CConnectorIn::OnTimedEvent(CTimedEventBase* event)
{
    if (CInst* owner = GetOwner())
        owner->T_Event(event, static_cast<short>(GetIndex()));
}
