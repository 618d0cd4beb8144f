#pragma once

// One region of an SFZ instrument, and the tables of its fields: for each
// field the opcode that sets it, the bus name its array is published under,
// and its default. The tables are in the order of the published arrays.

#include "platform/CString.h"

#include <array>

namespace sfz {

// How an integer opcode's value is read.
enum class IntValue { Integer, Note, None };

struct IntFieldRow {
    const char* opcode; // null: set only by the special opcodes
    const char* busName;
    IntValue kind;
    int defaultValue;
};

inline constexpr std::array<IntFieldRow, 14> kIntFields = {{
    {"lochan", "lochan", IntValue::Integer, 1},
    {"hichan", "hichan", IntValue::Integer, 16},
    {"lokey", "lokey", IntValue::Note, 0},
    {"hikey", "hikey", IntValue::Note, 127},
    {"lovel", "lovel", IntValue::Integer, 0},
    {"hivel", "hivel", IntValue::Integer, 127},
    {"loop_start", "loopstart", IntValue::Integer, 0},
    {"loop_end", "loopend", IntValue::Integer, 0},
    {nullptr, "loopmode", IntValue::None, 0},  // loop_mode, count, a sample's loop
    {nullptr, "loopcount", IntValue::None, 0}, // count
    {"transpose", "transpose", IntValue::Integer, 0},
    {"tune", "tune", IntValue::Integer, 0},
    {"pitch_keycenter", "pitch_keycenter", IntValue::Note, 60},
    {"pitch_keytrack", "pitch_keytrack", IntValue::Integer, 100},
}};

enum IntField : int {
    kLoChan,
    kHiChan,
    kLoKey,
    kHiKey,
    kLoVel,
    kHiVel,
    kLoopStart,
    kLoopEnd,
    kLoopMode,
    kLoopCount,
    kTranspose,
    kTune,
    kPitchKeyCenter,
    kPitchKeyTrack,
};

// Float fields: the opcode and the bus name are the same.
struct FloatFieldRow {
    const char* name;
    float defaultValue;
};

inline constexpr std::array<FloatFieldRow, 25> kFloatFields = {{
    {"volume", 0},          {"pan", 0},           {"ampeg_delay", 0},
    {"ampeg_attack", 0},    {"ampeg_hold", 0},    {"ampeg_decay", 0},
    {"ampeg_sustain", 100}, {"ampeg_release", 0}, {"amplfo_delay", 0},
    {"amplfo_freq", 0},     {"amplfo_depth", 0},  {"cutoff", 0},
    {"resonance", 0},       {"fileg_delay", 0},   {"fileg_attack", 0},
    {"fileg_hold", 0},      {"fileg_decay", 0},   {"fileg_sustain", 100},
    {"fileg_release", 0},   {"fileg_depth", 0},   {"fillfo_delay", 0},
    {"fillfo_freq", 0},     {"fillfo_depth", 0},  {"effect1", 0},
    {"effect2", 0},
}};

// Loop modes.
enum LoopMode : int { kNoLoopGiven = 0, kOneShot = 1, kContinuous = 2, kSustain = 3 };

struct SfzRegion {
    SfzRegion()
    {
        for (std::size_t k = 0; k < kIntFields.size(); ++k)
            ints[k] = kIntFields[k].defaultValue;
        for (std::size_t k = 0; k < kFloatFields.size(); ++k)
            floats[k] = kFloatFields[k].defaultValue;
    }

    bool empty = true; // no recognised opcode yet
    CString sample;    // the resolved path
    std::array<int, kIntFields.size()> ints;
    std::array<float, kFloatFields.size()> floats;
};

} // namespace sfz
