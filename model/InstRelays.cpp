#include "model/InstRelays.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/RelayHelpers.h"

// ---- The rows of RelayOperations.inc -------------------------------------------------

// One module relay: the connector that the class names for the index (its
// GetPullTarget or GetPushTarget) answers, or the neutral value without one.
#define QM_R2L(name, result, base, module, input, output, link, ...)                                                   \
    QM_RELAY_CAT(QM_MODULE_RELAY_, module)(TPullRelay, GetPullTarget, R2L_, name, result, __VA_ARGS__)
#define QM_L2R(name, result, base, module, input, output, link, ...)                                                   \
    QM_RELAY_CAT(QM_MODULE_RELAY_, module)(TPushRelay, GetPushTarget, L2R_, name, result, __VA_ARGS__)
#define QM_MODULE_RELAY_Relay(relay, target, prefix, name, result, ...)                                                \
    template <class Base>                                                                                              \
    result relay<Base>::prefix##name QM_RELAY_INSTANCE_PARAMS(__VA_ARGS__)                                             \
    {                                                                                                                  \
        return AskEnd(target(index, #prefix #name),                                                                    \
                      [&](auto& end) { return end.name QM_RELAY_CONNECTOR_ARGS(__VA_ARGS__); });                       \
    }
#define QM_MODULE_RELAY_Stop(...)
#define QM_MODULE_RELAY_Own(...)
#define QM_SLOT(...)
#define QM_EVENT_SLOT
#include "model/RelayOperations.inc"
#undef QM_MODULE_RELAY_Relay
#undef QM_MODULE_RELAY_Stop
#undef QM_MODULE_RELAY_Own

// ---- Special ------------------------------------------------------------------------------

template <class Base>
void TPullRelay<Base>::R2L_SetCapture(int id, CLink* /*link*/, short index)
{
    // The input's own links mark themselves in their turn (CLink::SetCapture).
    AskEnd(GetPullTarget(index, "R2L_SetCapture"), [&](CConnectorIn& in) { in.SetCapture(id); });
}

template <class Base>
void TPushRelay<Base>::L2R_TriggerId(int id, short index)
{
    AskEnd(GetPushTarget(index, "L2R_TriggerId"), [&](CConnectorOut& out) { out.Trigger(id); });
}

template <class Base>
void TPushRelay<Base>::T_Event(CTimedEventBase* event, short index)
{
    AskEnd(GetPushTarget(index, "T_Event"), [&](CConnectorOut& out) { out.SendTimedEvent(event); });
}

// The three relay stacks in use: input port, output port, module.

template class TPullRelay<CInst>;
template class TPushRelay<CInst>;
template class TPushRelay<TPullRelay<CInst>>;
