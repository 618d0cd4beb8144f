#pragma once

// The shape of the dispatcher tables of AudioEffect and AudioEffectX: one row
// per opcode, in opcode order, so that a row is found by its number and a
// reader can tick the rows off against the list of opcodes.

#include "platform/vst/AEffect.h"

#include <cstddef>
#include <iterator>

// The arguments of one dispatcher call after the opcode.
struct VstDispatchCall {
    VstInt32 index;
    VstIntPtr value;
    void* ptr;
    float opt;
};

// Whether a row writes or reads through ptr and so cannot run without one.
enum VstPtrUse : bool {
    kNoPtr = false,
    kNeedsPtr = true,
};

template <class Effect>
struct VstDispatchRow {
    VstInt32 opcode;
    VstPtrUse ptrUse;
    VstIntPtr (*handler)(Effect&, const VstDispatchCall&);
};

// The standard answer of opcodes that are deprecated or that this layer does
// not offer.
inline constexpr auto kAnswerZero = [](auto&, const VstDispatchCall&) -> VstIntPtr { return 0; };

template <class Effect, std::size_t N>
constexpr bool VstRowsAreInOpcodeOrder(const VstDispatchRow<Effect> (&rows)[N], VstInt32 first)
{
    for (std::size_t i = 0; i < N; ++i)
        if (rows[i].opcode != first + static_cast<VstInt32>(i))
            return false;
    return true;
}

// Runs the row of opcode; opcodes outside the table answer 0.
template <class Effect, std::size_t N>
VstIntPtr VstDispatch(const VstDispatchRow<Effect> (&rows)[N], VstInt32 first, Effect& effect, VstInt32 opcode,
                      const VstDispatchCall& call)
{
    if (opcode < first || opcode - first >= static_cast<VstInt32>(N))
        return 0;
    const VstDispatchRow<Effect>& row = rows[opcode - first];
    if (row.ptrUse == kNeedsPtr && call.ptr == nullptr)
        return 0;
    return row.handler(effect, call);
}
