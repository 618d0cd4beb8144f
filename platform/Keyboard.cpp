/*
 * Translates between virtual keys and scan codes, in both directions, by searching one fixed
 * table.
 */
#include "platform/Keyboard.h"

#include "platform/WindowMessages.h"

namespace {

struct KeyCodes {
    UINT virtualKey;
    UINT scanCode;
};

// The keys of the main block that the window layer reports, by row.
constexpr KeyCodes kKeys[] = {
    {VK_ESCAPE, 0x01},  {'1', 0x02},      {'2', 0x03}, {'3', 0x04}, {'4', 0x05},      {'5', 0x06},
    {'6', 0x07},        {'7', 0x08},      {'8', 0x09}, {'9', 0x0A}, {'0', 0x0B},      {VK_BACK, 0x0E},
    {VK_TAB, 0x0F},     {'Q', 0x10},      {'W', 0x11}, {'E', 0x12}, {'R', 0x13},      {'T', 0x14},
    {'Y', 0x15},        {'U', 0x16},      {'I', 0x17}, {'O', 0x18}, {'P', 0x19},      {VK_RETURN, 0x1C},
    {VK_CONTROL, 0x1D}, {'A', 0x1E},      {'S', 0x1F}, {'D', 0x20}, {'F', 0x21},      {'G', 0x22},
    {'H', 0x23},        {'J', 0x24},      {'K', 0x25}, {'L', 0x26}, {VK_SHIFT, 0x2A}, {'Z', 0x2C},
    {'X', 0x2D},        {'C', 0x2E},      {'V', 0x2F}, {'B', 0x30}, {'N', 0x31},      {'M', 0x32},
    {VK_MENU, 0x38},    {VK_SPACE, 0x39},
};

} // namespace

// mapType picks the column that is compared: 'A' gives 0x1E, and 0x1E gives 'A' the other way.
// Letters are listed by their capitals only, so the code of 'a' is not found. A key outside the
// table and a mapType other than these two both give 0.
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
