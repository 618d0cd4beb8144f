#pragma once

// How connectors visit their links when they relay an operation. The loops
// index the list afresh each step, so a receiver that changes the links of
// this connector cannot make the walk read freed memory.

#include "model/RelayTable.h"

#include <cstddef>
#include <vector>

class CLink;

// The answer of end, or the neutral value without one.
template <class End, class Call>
auto AskEnd(End* end, Call call) -> decltype(call(*end))
{
    using Result = decltype(call(*end));
    return end ? call(*end) : RelayNeutral<Result>();
}

// The answer of the first link, or the neutral value without links.
template <class Call>
auto AskFirstLink(const CLinkList& links, Call call) -> decltype(call(links.front()))
{
    using Result = decltype(call(links.front()));
    if (links.empty())
        return Result{};
    return call(links.front());
}

// Every link in list order.
template <class Call>
void ForEachLink(const CLinkList& links, Call call)
{
    for (std::size_t l = 0; l < links.size(); ++l)
        call(links[l]);
}

// Every link from the last to the first; stops when call answers true.
template <class Call>
void ForEachLinkBackwards(const CLinkList& links, Call call)
{
    for (std::size_t l = links.size(); l > 0; --l) {
        if (l > links.size())
            continue; // the list shrank under the walk
        if (call(links[l - 1]))
            return;
    }
}

// A connector's body for one row of RelayOperations.inc by its policy in the
// connector's column: over the First link, over Every link, or to the Owner's
// slot (prefix##name) with the connector's index; none for Own.
#define QM_CONNECTOR_RELAY(connector, prefix, policy, name, result, ...)                                               \
    QM_RELAY_CAT(QM_CONNECTOR_RELAY_, policy)                                                                          \
    (connector, prefix##name, name, result, QM_RELAY_CONNECTOR_PARAMS(__VA_ARGS__),                                    \
     QM_RELAY_CONNECTOR_ARGS(__VA_ARGS__), QM_RELAY_INSTANCE_ARGS(__VA_ARGS__))
#define QM_CONNECTOR_RELAY_First(connector, slot, name, result, params, args, slotArgs)                                \
    result connector::name params                                                                                      \
    {                                                                                                                  \
        return AskFirstLink(m_links, [&](CLink* link) { return link->name args; });                                    \
    }
#define QM_CONNECTOR_RELAY_Every(connector, slot, name, result, params, args, slotArgs)                                \
    result connector::name params                                                                                      \
    {                                                                                                                  \
        ForEachLink(m_links, [&](CLink* link) { link->name args; });                                                   \
    }
#define QM_CONNECTOR_RELAY_Owner(connector, slot, name, result, params, args, slotArgs)                                \
    result connector::name params                                                                                      \
    {                                                                                                                  \
        const short index = static_cast<short>(GetIndex());                                                            \
        return AskEnd(GetOwner(), [&](CInst& owner) { return owner.slot slotArgs; });                                  \
    }
#define QM_CONNECTOR_RELAY_Own(...)
