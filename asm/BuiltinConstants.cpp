/*
 * Resolves a predefined symbol of stream code to a data-block offset or to the lane bits of a
 * number. Both lookups start from the name's index in DspPredefinedSymbols and split that range at
 * kDataBlockSymbolCount, so both tables depend on that list's order.
 */
#include "asm/BuiltinConstants.h"

#include "asm/DataBlockLayout.h"
#include "asm/Var.h"

#include <bit>

namespace {

// The rows follow DspPredefinedSymbols: its first seven names are these
// offsets, the other six these constants.
constexpr int kChannelOffsets[] = {
    DataBlock::ChannelGate, DataBlock::ChannelTrigger,  DataBlock::SamplePosition, DataBlock::FramePosition,
    DataBlock::ChannelMask, DataBlock::ChannelGlobalId, DataBlock::IsPolyProcess,
};
static_assert(std::size(kChannelOffsets) == kDataBlockSymbolCount);

constexpr NumericConstant kNumericConstants[] = {
    {CVar::KindFloat, 0x40490FDB},                                    // _PI
    {CVar::KindDouble, std::bit_cast<ULONGLONG>(3.141592653589793)},  // _DPI
    {CVar::KindFloat, 0x402DF854},                                    // _E
    {CVar::KindDouble, std::bit_cast<ULONGLONG>(2.718281828459045)},  // _DE
    {CVar::KindFloat, 0x3FB504F3},                                    // _SQRT2
    {CVar::KindDouble, std::bit_cast<ULONGLONG>(1.4142135623730951)}, // _DSQRT2
};
// Checks the count only; rows in another order than the names would still compile and pair names
// with wrong values.
static_assert(kDataBlockSymbolCount + std::size(kNumericConstants) == DspPredefinedSymbols.size());

} // namespace

int GetChannelConstantOffset(const char* name)
{
    const int index = IndexOfStreamCodeName(DspPredefinedSymbols, name);
    return index >= 0 && index < static_cast<int>(kDataBlockSymbolCount) ? kChannelOffsets[index] : -1;
}

const NumericConstant* FindNumericConstant(const char* name)
{
    // _PI at index 7 becomes 7 - 7 = 0; offset names and unknown names fall below zero and give
    // null.
    const int index = IndexOfStreamCodeName(DspPredefinedSymbols, name) - static_cast<int>(kDataBlockSymbolCount);
    return index >= 0 ? &kNumericConstants[index] : nullptr;
}
