/*
 * Turns bytes and numbers into upper-case hexadecimal text and back, the byte forms all through
 * HexOf.
 */
#include "components/hardware/HexText.h"

#include <cstdio>
#include <string>

CString HexOf(const unsigned char* bytes, std::size_t count)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text(2 * count, '0');
    for (std::size_t i = 0; i < count; ++i) {
        text[2 * i] = kDigits[bytes[i] >> 4];
        text[2 * i + 1] = kDigits[bytes[i] & 0xF];
    }
    return CString(text);
}

CString ToHexByte(int value)
{
    // Just the low eight bits stay, so 0x1FF and -1 both give "FF".
    const auto byte = static_cast<unsigned char>(value & 0xFF);
    return HexOf(&byte, 1);
}

CString ToHexWord(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
    return CString(text);
}

int ParseHex(const CString& text)
{
    unsigned value = 0;
    return std::sscanf(text.GetString(), "%X", &value) == 1 ? static_cast<int>(value) : 0;
}

CString TextToHex(const CString& text)
{
    // Viewed as unsigned, a character such as 0xE9 counts as 233 and gives "E9".
    return HexOf(reinterpret_cast<const unsigned char*>(text.GetString()), static_cast<std::size_t>(text.GetLength()));
}
