// The plain relays of a link: pulls and other R2L operations go to the
// source, pushes and other L2R operations to the target. A link without the
// connector it relays to answers the neutral value and does nothing.

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/Link.h"
#include "model/ViewMouseEvent.h"

// ---- The rows of RelayOperations.inc ---------------------------------------------------

#define QM_R2L(name, result, base, module, input, output, link, ...)                                                   \
    QM_RELAY_CAT(QM_LINK_, link)                                                                                       \
    (name, result, m_source, QM_RELAY_CONNECTOR_PARAMS(__VA_ARGS__), QM_RELAY_CONNECTOR_ARGS(__VA_ARGS__))
// The row's link argument chooses which QM_LINK_ macro below writes the body. The direction only
// fixes the connector handed to it, here m_target, and m_source for the R2L rows.
#define QM_L2R(name, result, base, module, input, output, link, ...)                                                   \
    QM_RELAY_CAT(QM_LINK_, link)                                                                                       \
    (name, result, m_target, QM_RELAY_CONNECTOR_PARAMS(__VA_ARGS__), QM_RELAY_CONNECTOR_ARGS(__VA_ARGS__))
// The params and args arrive with their own parentheses, so they can be pasted straight after the
// method name and after the call. The connector is tested at each call, so a link with one end
// missing still answers with RelayNeutral for the row's result type.
#define QM_LINK_Source(name, result, end, params, args)                                                                \
    result CLink::name params                                                                                          \
    {                                                                                                                  \
        return end ? end->name args : RelayNeutral<result>();                                                          \
    }
// The same body serves both, because the connector is already chosen when it gets here.
#define QM_LINK_Target QM_LINK_Source
// Rows marked Own produce no definition here.
#define QM_LINK_Own(...)
#define QM_SLOT(...)
#define QM_EVENT_SLOT
#include "model/RelayOperations.inc"
#undef QM_LINK_Source
#undef QM_LINK_Target
#undef QM_LINK_Own

// ---- Special ------------------------------------------------------------------------------------

void CLink::SetCapture(int id)
{
    // The flag is set even without a source, since MouseEvent tests the link's own flag and does
    // not ask the connector.
    m_flags |= lfCapture;
    if (m_source)
        m_source->SetCapture(id, this);
}

// The flag drops before the source is told, so moves that arrive during that call are already held
// back.
void CLink::ReleaseCapture(int id)
{
    m_flags &= ~lfCapture;
    if (m_source)
        m_source->ReleaseCapture(id);
}

void CLink::MouseEvent(int id, CViewMouseEvent& event)
{
    // A new left press ends the earlier capture before it is passed on. If handling the press
    // leads back to SetCapture, the moves that follow get through; otherwise they stop at this
    // link.
    if (event.m_kind == CViewMouseEvent::leftPressed)
        m_flags &= ~lfCapture;
    // Only these two kinds depend on the capture. Other kinds, the left press included, go to the
    // target whatever the flag says.
    const bool needsCapture = event.m_kind == CViewMouseEvent::pressEnded || event.m_kind == CViewMouseEvent::moved;
    if (needsCapture && !(m_flags & lfCapture))
        return;
    if (m_target)
        m_target->MouseEvent(id, event);
}

// End-point walks flood the stream graph both ways; each link passes one
// walk (its first argument) once.
void CLink::GetPolyStreamEndPointsR2L(int id, PolyStreamEndPointSet& set)
{
    // The four end-point walks share this one mark, so a walk in either direction, plain or bus,
    // must bring an id that differs from the one the link saw last.
    if (id == m_lastWalkArgument)
        return;
    // Marked before the call goes on: in a looped graph the walk can come back to this link while
    // the call is still running, and would otherwise recurse without end.
    m_lastWalkArgument = id;
    if (m_source)
        m_source->CollectPolyStreamEndPoints(id, set);
}

void CLink::BusGetPolyStreamEndPointsR2L(const CString& name, int id, PolyStreamEndPointSet& set)
{
    if (id == m_lastWalkArgument)
        return;
    m_lastWalkArgument = id;
    if (m_source)
        m_source->CollectBusPolyStreamEndPoints(name, id, set);
}

void CLink::GetPolyStreamEndPointsL2R(int id, PolyStreamEndPointSet& set)
{
    if (id == m_lastWalkArgument)
        return;
    m_lastWalkArgument = id;
    if (m_target)
        m_target->CollectPolyStreamEndPoints(id, set);
}

void CLink::BusGetPolyStreamEndPointsL2R(const CString& name, int id, PolyStreamEndPointSet& set)
{
    if (id == m_lastWalkArgument)
        return;
    m_lastWalkArgument = id;
    if (m_target)
        m_target->CollectBusPolyStreamEndPoints(name, id, set);
}

void CLink::SendTimedEvent(CTimedEventBase* event)
{
    if (m_target)
        m_target->OnTimedEvent(event);
}
