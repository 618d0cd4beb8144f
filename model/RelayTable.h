#pragma once

// The machinery that expands the relay table (RelayOperations.inc) into the
// declarations and forwarding bodies of CInst, TPullRelay and TPushRelay,
// CConnectorIn, CConnectorOut and CLink.
//
// A row lists the operation's parameters as the instance's slot has them,
// one (type, name) pair each, the connector's index among them; the
// connector and link forms are the same list without the index:
//   (int, id), (float, scale), (short, index)
//     instance:  (int id, float scale, short index)   called with (id, scale, index)
//     connector: (int id, float scale)                called with (id, scale)
// Every class that expands the table defines the row macros QM_R2L, QM_L2R,
// QM_SLOT and QM_EVENT_SLOT before it includes the table, which undefines
// them at its end.

// The neutral answer of an operation that reaches nobody: false, 0, an
// empty text, null; nothing for void.
template <class T>
T RelayNeutral()
{
    return T{};
}

template <>
inline void RelayNeutral<void>()
{}

#define QM_RELAY_CAT(a, b) QM_RELAY_CAT_(a, b)
#define QM_RELAY_CAT_(a, b) a##b

// (type, name) pairs -> parameter and argument lists.
#define QM_RELAY_INSTANCE_PARAMS(...) (QM_RELAY_LIST(QM_RELAY_PARAM, __VA_ARGS__))
#define QM_RELAY_UNUSED_PARAMS(...) (QM_RELAY_LIST(QM_RELAY_UNUSED_PARAM, __VA_ARGS__))
#define QM_RELAY_INSTANCE_ARGS(...) (QM_RELAY_LIST(QM_RELAY_ARG, __VA_ARGS__))
#define QM_RELAY_CONNECTOR_PARAMS(...) (QM_RELAY_LIST(QM_RELAY_CONNECTOR_PARAM, __VA_ARGS__))
#define QM_RELAY_CONNECTOR_ARGS(...) (QM_RELAY_LIST(QM_RELAY_CONNECTOR_ARG, __VA_ARGS__))

// Each element macro puts a comma before its item; the list drops the first.
#define QM_RELAY_PARAM(type, name) , type name
#define QM_RELAY_UNUSED_PARAM(type, name) , [[maybe_unused]] type name
#define QM_RELAY_ARG(type, name) , name
#define QM_RELAY_CONNECTOR_PARAM(type, name) QM_RELAY_UNLESS_INDEX(name, , type name)
#define QM_RELAY_CONNECTOR_ARG(type, name) QM_RELAY_UNLESS_INDEX(name, , name)
#define QM_RELAY_LIST(element, ...) QM_RELAY_DROP_FIRST(QM_RELAY_FOR_EACH(element, __VA_ARGS__))
#define QM_RELAY_DROP_FIRST(...) QM_RELAY_DROP_FIRST_(__VA_ARGS__)
#define QM_RELAY_DROP_FIRST_(first, ...) __VA_ARGS__

// The tokens, unless name is index.
#define QM_RELAY_UNLESS_INDEX(name, ...) QM_RELAY_CAT(QM_RELAY_KEEP_, QM_RELAY_IS_INDEX(name))(__VA_ARGS__)
#define QM_RELAY_KEEP_0(...) __VA_ARGS__
#define QM_RELAY_KEEP_1(...)
#define QM_RELAY_IS_INDEX(name) QM_RELAY_SECOND(QM_RELAY_CAT(QM_RELAY_INDEX_PROBE_, name), 0, ~)
#define QM_RELAY_INDEX_PROBE_index ~, 1
#define QM_RELAY_SECOND(...) QM_RELAY_SECOND_(__VA_ARGS__)
#define QM_RELAY_SECOND_(a, b, ...) b

// element applied to each parenthesised pair in turn.
#define QM_RELAY_FOR_EACH(element, ...) __VA_OPT__(QM_RELAY_RESCAN(QM_RELAY_FOR_EACH_(element, __VA_ARGS__)))
#define QM_RELAY_FOR_EACH_(element, pair, ...)                                                                         \
    element pair __VA_OPT__(QM_RELAY_FOR_EACH_AGAIN QM_RELAY_PARENS(element, __VA_ARGS__))
#define QM_RELAY_FOR_EACH_AGAIN() QM_RELAY_FOR_EACH_
#define QM_RELAY_PARENS ()
#define QM_RELAY_RESCAN(...) QM_RELAY_RESCAN3(QM_RELAY_RESCAN3(QM_RELAY_RESCAN3(__VA_ARGS__)))
#define QM_RELAY_RESCAN3(...) QM_RELAY_RESCAN2(QM_RELAY_RESCAN2(QM_RELAY_RESCAN2(__VA_ARGS__)))
#define QM_RELAY_RESCAN2(...) QM_RELAY_RESCAN1(QM_RELAY_RESCAN1(QM_RELAY_RESCAN1(__VA_ARGS__)))
#define QM_RELAY_RESCAN1(...) __VA_ARGS__

// A declaration of name in a class whose column holds policy; none where
// the class writes its own (Own) or the operation does not cross (Stop).
#define QM_RELAY_DECLARE(policy, result, name, params) QM_RELAY_CAT(QM_RELAY_DECLARE_, policy)(result name params;)
#define QM_RELAY_OVERRIDE(policy, result, name, params)                                                                \
    QM_RELAY_CAT(QM_RELAY_DECLARE_, policy)(result name params override;)
#define QM_RELAY_DECLARE_First(...) __VA_ARGS__
#define QM_RELAY_DECLARE_Every(...) __VA_ARGS__
#define QM_RELAY_DECLARE_Owner(...) __VA_ARGS__
#define QM_RELAY_DECLARE_Source(...) __VA_ARGS__
#define QM_RELAY_DECLARE_Target(...) __VA_ARGS__
#define QM_RELAY_DECLARE_Relay(...) __VA_ARGS__
#define QM_RELAY_DECLARE_Own(...)
#define QM_RELAY_DECLARE_Stop(...)
