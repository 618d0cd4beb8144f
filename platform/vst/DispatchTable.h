#pragma once

// The shape of the dispatcher tables of AudioEffect and AudioEffectX: one row
// per opcode, in opcode order, so that a row is found by its number and a
// reader can tick the rows off against the list of opcodes.

#include "platform/vst/AEffect.h"
#include "platform/vst/AudioEffect.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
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
    // Rows that answer with a text in the host's buffer at ptr: the bytes
    // VST 2 hosts size that buffer for, the terminating zero included.
    // 0 for every other row.
    std::size_t hostTextLimit = 0;
};

// The standard answer of opcodes that are deprecated or that this layer does
// not offer.
inline constexpr auto kAnswerZero = [](auto&, const VstDispatchCall&) -> VstIntPtr { return 0; };

// The buffer a text row's operation writes into: room for an operation that
// writes as much as the largest buffers hosts commonly offer.
inline constexpr std::size_t kVstTextScratchSize = 256;

template <class Effect, std::size_t N>
constexpr bool VstRowsAreInOpcodeOrder(const VstDispatchRow<Effect> (&rows)[N], VstInt32 first)
{
    for (std::size_t i = 0; i < N; ++i)
        if (rows[i].opcode != first + static_cast<VstInt32>(i))
            return false;
    return true;
}

// Runs a text row with a buffer of the plug-in's own in place of the host's,
// which starts as a copy of the host's first limit bytes. The host's buffer
// then gets the text cut to limit bytes with its zero, or stays as it was
// when the operation wrote nothing: no operation can write past the limit
// of its opcode, whatever text it has.
template <class Effect>
VstIntPtr VstDispatchText(const VstDispatchRow<Effect>& row, Effect& effect, const VstDispatchCall& call)
{
    const std::size_t limit = std::min(row.hostTextLimit, kVstTextScratchSize);
    char* host = static_cast<char*>(call.ptr);
    char scratch[kVstTextScratchSize] = {};
    char before[kVstTextScratchSize] = {};
    std::memcpy(scratch, host, limit);
    std::memcpy(before, scratch, sizeof before);
    VstDispatchCall own = call;
    own.ptr = scratch;
    const VstIntPtr result = row.handler(effect, own);
    if (std::memcmp(scratch, before, sizeof scratch) != 0)
        VstCopyText(host, scratch, limit);
    return result;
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
    if (row.hostTextLimit > 0)
        return VstDispatchText(row, effect, call);
    return row.handler(effect, call);
}
