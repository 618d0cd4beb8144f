#pragma once

// The two word lists that the assembler's name tables start from: the
// built-in constant names, which stream code uses without declaring them,
// and the wavetable names, which it uses as symbols for the tables'
// addresses.

#include <array>
#include <string_view>

inline constexpr std::array<std::string_view, 13> kAsmBuiltinConstantNames = {
    "_CHANNEL_GATE_OFFSET", "_CHANNEL_TRIGGER_OFFSET", "_SAMPLE_POS_OFFSET",
    "_FRAME_POS_OFFSET", "_CHANNEL_MASK_OFFSET", "_CHANNEL_GLOBAL_ID_OFFSET",
    "_IS_POLY_PROCESS", "_PI", "_DPI", "_E", "_DE", "_SQRT2", "_DSQRT2",
};

inline constexpr std::array<std::string_view, 8> kAsmWavetableNames = {
    "sine", "dsine", "cosine", "dcosine", "sawtooth", "dsawtooth", "triangle", "dtriangle",
};
