// An input's relays: pulls it starts go over its links to the producing
// outputs (first link only, or every link); pushes that arrive over a link
// go to the owner's L2R operation with this input's index. The rows of the
// relay table first, then the operations with rules of their own.

#include "model/ConnectorIn.h"

#include "model/ConnectorType.h"
#include "model/Inst.h"
#include "model/Link.h"
#include "model/ModelEngine.h"
#include "model/RelayHelpers.h"
#include "model/SchematicControlArea.h"

// ---- The rows of RelayOperations.inc ---------------------------------------------------

#define QM_R2L(name, result, base, module, input, output, link, ...)                                                   \
    QM_CONNECTOR_RELAY(CConnectorIn, R2L_, input, name, result, __VA_ARGS__)
#define QM_L2R(name, result, base, module, input, output, link, ...)                                                   \
    QM_CONNECTOR_RELAY(CConnectorIn, L2R_, input, name, result, __VA_ARGS__)
#define QM_SLOT(...)
#define QM_EVENT_SLOT
#include "model/RelayOperations.inc"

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
    // The answer of the source that delivers the mouse event being handled
    // wins; else the first one.
    IModelEngine* engine = GetOwner() ? GetOwner()->GetEngine() : nullptr;
    CInst* mouseSource = engine ? engine->GetMouseSource() : nullptr;
    CWndArea* first = nullptr;
    for (std::size_t l = 0; l < m_links.size(); ++l)
        if (CWndArea* answer = m_links[l]->GetWndArea(id, area, scale)) {
            if (!mouseSource || answer->GetOwner() == mouseSource)
                return answer;
            if (!first)
                first = answer;
        }
    return first;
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
