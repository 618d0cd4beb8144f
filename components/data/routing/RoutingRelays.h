#pragma once

// The relay operations (RelayOperations.inc) that the selector and the
// multiplexer pass as a plain walk, by the rule of the row's selector or
// multiplexer column; the operations with rules of their own (triggers,
// stream code, capture, offset changes, end-point walks) are written by
// hand (Own), and Base rows keep CInst's answer.
//
// QM_ROUTING_DECLARE(rule, ...) keeps the declaration it is given for a
// rule that the class expands from the table and drops it for Own and Base.

#include "model/RelayTable.h"

#define QM_ROUTING_DECLARE(rule, ...) QM_RELAY_CAT(QM_ROUTING_DECLARE_, rule)(__VA_ARGS__)
#define QM_ROUTING_DECLARE_Pull(...) __VA_ARGS__
#define QM_ROUTING_DECLARE_Fresh(...) __VA_ARGS__
#define QM_ROUTING_DECLARE_Push(...) __VA_ARGS__
#define QM_ROUTING_DECLARE_Fan(...) __VA_ARGS__
#define QM_ROUTING_DECLARE_Input(...) __VA_ARGS__
#define QM_ROUTING_DECLARE_Own(...)
#define QM_ROUTING_DECLARE_Base(...)
