#pragma once

// Names that stream code may use without declaring them: the channel-layout
// constants (offsets of the channel fields of the data block) and the
// numeric constants, which become ordinary variables on first use.

#include "platform/WinTypes.h"

#include <span>
#include <string_view>

// Every built-in name: the channel-layout constants, then the numeric ones.
std::span<const std::string_view> BuiltinConstantNames();

// The data-block offset that a channel-layout constant stands for, or -1.
int GetChannelConstantOffset(const char* name);

struct NumericConstant {
    const char* name;
    int kind;           // CVar::KindFloat or CVar::KindDouble
    ULONGLONG laneBits; // the value of each lane: float bits, or double bits
};

// The numeric constant of that name, or null.
const NumericConstant* FindNumericConstant(const char* name);
