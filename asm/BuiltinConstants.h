#pragma once

// What the predefined symbols of stream code stand for (their names:
// DspPredefinedSymbols): the channel-layout constants (offsets of the
// channel fields of the data block) and the numeric constants, which become
// ordinary variables on first use.

#include "asm/StreamCodeNames.h"
#include "platform/WinTypes.h"

// The data-block offset that a channel-layout constant stands for, or -1.
int GetChannelConstantOffset(const char* name);

struct NumericConstant {
    int kind;           // CVar::KindFloat or CVar::KindDouble
    ULONGLONG laneBits; // the value of each lane: float bits, or double bits
};

// The numeric constant of that name, or null.
const NumericConstant* FindNumericConstant(const char* name);
