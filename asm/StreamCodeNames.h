#pragma once

// The names that stream code (DSP code and assembler text) may use without
// declaring them: the built-in wave tables and the predefined symbols for
// the data-block layout and the mathematical constants. These two lists are
// the one definition of the names; the assembler, the DSP code translator
// and the code colouring register them as reserved words, and the assembler
// resolves what each stands for (the tables in Wavetables, the offsets and
// constants in BuiltinConstants, row by row in the order given here).
//
// Both are constant-initialised, so they are ready before any static
// initialiser of the library runs and never change; any thread may read them.

#include <array>
#include <string_view>

// "d" marks the double-precision form of the table before it.
inline constexpr std::array<std::string_view, 8> WaveShapeNames = {
    "sine", "dsine", "cosine", "dcosine", "sawtooth", "dsawtooth", "triangle", "dtriangle",
};

// The first seven are byte offsets in a sound process's data block, the
// other six constants of four lanes each, float or ("_D") double.
inline constexpr std::array<std::string_view, 13> DspPredefinedSymbols = {
    "_CHANNEL_GATE_OFFSET",
    "_CHANNEL_TRIGGER_OFFSET",
    "_SAMPLE_POS_OFFSET",
    "_FRAME_POS_OFFSET",
    "_CHANNEL_MASK_OFFSET",
    "_CHANNEL_GLOBAL_ID_OFFSET",
    "_IS_POLY_PROCESS",
    "_PI",
    "_DPI",
    "_E",
    "_DE",
    "_SQRT2",
    "_DSQRT2",
};
inline constexpr std::size_t kDataBlockSymbolCount = 7;

// The position of a name in its list (byte-wise, case-sensitive), or -1.
template <std::size_t N>
constexpr int IndexOfStreamCodeName(const std::array<std::string_view, N>& names, std::string_view name)
{
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == name)
            return static_cast<int>(i);
    return -1;
}
