#include "model/InstRelays.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"

#include <type_traits>
#include <utility>

template <class Base>
template <class Call>
auto TPullRelay<Base>::Pull(short index, LPCSTR operation, Call call) -> decltype(call(std::declval<CConnectorIn&>()))
{
    using Result = decltype(call(std::declval<CConnectorIn&>()));
    CConnectorIn* target = GetPullTarget(index, operation);
    if constexpr (std::is_void_v<Result>) {
        if (target)
            call(*target);
    } else {
        return target ? call(*target) : Result{};
    }
}

template <class Base>
template <class Call>
auto TPushRelay<Base>::Push(short index, LPCSTR operation, Call call) -> decltype(call(std::declval<CConnectorOut&>()))
{
    using Result = decltype(call(std::declval<CConnectorOut&>()));
    CConnectorOut* target = GetPushTarget(index, operation);
    if constexpr (std::is_void_v<Result>) {
        if (target)
            call(*target);
    } else {
        return target ? call(*target) : Result{};
    }
}

// ---- The rows of RelayOperations.inc -------------------------------------------------

#define QM_R2L(name, result, base, module, input, output, link, ...)                                                   \
    QM_RELAY_CAT(QM_PULL_RELAY_, module)(name, result, __VA_ARGS__)
#define QM_PULL_RELAY_Relay(name, result, ...)                                                                         \
    template <class Base>                                                                                              \
    result TPullRelay<Base>::R2L_##name QM_RELAY_INSTANCE_PARAMS(__VA_ARGS__)                                          \
    {                                                                                                                  \
        return Pull(index, "R2L_" #name,                                                                               \
                    [&](CConnectorIn& in) { return in.name QM_RELAY_CONNECTOR_ARGS(__VA_ARGS__); });                   \
    }
#define QM_PULL_RELAY_Stop(...)
#define QM_PULL_RELAY_Own(...)
#define QM_L2R(name, result, base, module, input, output, link, ...)                                                   \
    QM_RELAY_CAT(QM_PUSH_RELAY_, module)(name, result, __VA_ARGS__)
#define QM_PUSH_RELAY_Relay(name, result, ...)                                                                         \
    template <class Base>                                                                                              \
    result TPushRelay<Base>::L2R_##name QM_RELAY_INSTANCE_PARAMS(__VA_ARGS__)                                          \
    {                                                                                                                  \
        return Push(index, "L2R_" #name,                                                                               \
                    [&](CConnectorOut& out) { return out.name QM_RELAY_CONNECTOR_ARGS(__VA_ARGS__); });                \
    }
#define QM_PUSH_RELAY_Own(...)
#define QM_SLOT(...)
#define QM_EVENT_SLOT
#include "model/RelayOperations.inc"
#undef QM_PULL_RELAY_Relay
#undef QM_PULL_RELAY_Stop
#undef QM_PULL_RELAY_Own
#undef QM_PUSH_RELAY_Relay
#undef QM_PUSH_RELAY_Own

// ---- Special ------------------------------------------------------------------------------

template <class Base>
void TPullRelay<Base>::R2L_SetCapture(int id, CLink* /*link*/, short index)
{
    // The input's own links mark themselves in their turn (CLink::SetCapture).
    Pull(index, "R2L_SetCapture", [&](CConnectorIn& in) { in.SetCapture(id); });
}

template <class Base>
void TPushRelay<Base>::L2R_TriggerId(int id, short index)
{
    Push(index, "L2R_TriggerId", [&](CConnectorOut& out) { out.Trigger(id); });
}

template <class Base>
void TPushRelay<Base>::T_Event(CTimedEventBase* event, short index)
{
    Push(index, "T_Event", [&](CConnectorOut& out) { out.SendTimedEvent(event); });
}

// The three relay stacks in use: input port, output port, module.

template class TPullRelay<CInst>;
template class TPushRelay<CInst>;
template class TPushRelay<TPullRelay<CInst>>;
