#include "platform/Keyboard.h"

namespace {

struct KeyCodes {
    UINT virtualKey;
    UINT scanCode;
};

// The letter and digit keys and the keys beside them, by row.
constexpr KeyCodes kKeys[] = {
    {0x1B, 0x01}, // escape
    {'1', 0x02},  {'2', 0x03},  {'3', 0x04},  {'4', 0x05},  {'5', 0x06},  {'6', 0x07},  {'7', 0x08},
    {'8', 0x09},  {'9', 0x0A},  {'0', 0x0B},  {0xBD, 0x0C}, {0xBB, 0x0D}, {0x08, 0x0E}, // - = backspace
    {0x09, 0x0F},                                                                       // tab
    {'Q', 0x10},  {'W', 0x11},  {'E', 0x12},  {'R', 0x13},  {'T', 0x14},  {'Y', 0x15},  {'U', 0x16},
    {'I', 0x17},  {'O', 0x18},  {'P', 0x19},  {0xDB, 0x1A}, {0xDD, 0x1B}, {0x0D, 0x1C}, // [ ] enter
    {'A', 0x1E},  {'S', 0x1F},  {'D', 0x20},  {'F', 0x21},  {'G', 0x22},  {'H', 0x23},  {'J', 0x24},
    {'K', 0x25},  {'L', 0x26},  {0xBA, 0x27}, {0xDE, 0x28}, {0xC0, 0x29}, // ; ' `
    {0x10, 0x2A}, {0xDC, 0x2B},                                           // shift, backslash
    {'Z', 0x2C},  {'X', 0x2D},  {'C', 0x2E},  {'V', 0x2F},  {'B', 0x30},  {'N', 0x31},  {'M', 0x32},
    {0xBC, 0x33}, {0xBE, 0x34}, {0xBF, 0x35}, // , . /
    {0x20, 0x39},                             // space
};

} // namespace

UINT MapVirtualKeyA(UINT code, UINT mapType)
{
    for (const KeyCodes& key : kKeys) {
        if (mapType == MAPVK_VK_TO_VSC && key.virtualKey == code)
            return key.scanCode;
        if (mapType == MAPVK_VSC_TO_VK && key.scanCode == code)
            return key.virtualKey;
    }
    return 0;
}
