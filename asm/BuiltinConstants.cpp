#include "asm/BuiltinConstants.h"

#include "asm/Var.h"
#include "sound/DataBlockLayout.h"

#include <array>
#include <bit>
#include <cstring>

namespace {

struct ChannelConstant {
    const char* name;
    int offset;
};

constexpr ChannelConstant kChannelConstants[] = {
    {"_CHANNEL_GATE_OFFSET", DataBlock::ChannelGate},  {"_CHANNEL_TRIGGER_OFFSET", DataBlock::ChannelTrigger},
    {"_SAMPLE_POS_OFFSET", DataBlock::SamplePosition}, {"_FRAME_POS_OFFSET", DataBlock::FramePosition},
    {"_CHANNEL_MASK_OFFSET", DataBlock::ChannelMask},  {"_CHANNEL_GLOBAL_ID_OFFSET", DataBlock::ChannelGlobalId},
    {"_IS_POLY_PROCESS", DataBlock::IsPolyProcess},
};

constexpr NumericConstant kNumericConstants[] = {
    {"_PI", CVar::KindFloat, 0x40490FDB},
    {"_DPI", CVar::KindDouble, std::bit_cast<ULONGLONG>(3.141592653589793)},
    {"_E", CVar::KindFloat, 0x402DF854},
    {"_DE", CVar::KindDouble, std::bit_cast<ULONGLONG>(2.718281828459045)},
    {"_SQRT2", CVar::KindFloat, 0x3FB504F3},
    {"_DSQRT2", CVar::KindDouble, std::bit_cast<ULONGLONG>(1.4142135623730951)},
};

constexpr auto kBuiltinConstantNames = [] {
    std::array<std::string_view, std::size(kChannelConstants) + std::size(kNumericConstants)> names{};
    std::size_t next = 0;
    for (const ChannelConstant& constant : kChannelConstants)
        names[next++] = constant.name;
    for (const NumericConstant& constant : kNumericConstants)
        names[next++] = constant.name;
    return names;
}();

} // namespace

std::span<const std::string_view> BuiltinConstantNames()
{
    return kBuiltinConstantNames;
}

int GetChannelConstantOffset(const char* name)
{
    for (const ChannelConstant& constant : kChannelConstants)
        if (std::strcmp(constant.name, name) == 0)
            return constant.offset;
    return -1;
}

const NumericConstant* FindNumericConstant(const char* name)
{
    for (const NumericConstant& constant : kNumericConstants)
        if (std::strcmp(constant.name, name) == 0)
            return &constant;
    return nullptr;
}
