/*
 * Converts in two independent steps, CP1252 bytes to UTF-16 units and UTF-16 units to UTF-8 bytes.
 * Neither step fails on bad input.
 */
#include "platform/Utf16.h"

#include "platform/Cp1252.h"

std::u16string Cp1252ToUtf16(const CString& text)
{
    std::u16string result;
    result.reserve(static_cast<std::size_t>(text.GetLength()));
    // The cast to BYTE keeps characters from 0x80 up from turning negative where char is signed.
    for (int i = 0; i < text.GetLength(); ++i)
        result.push_back(static_cast<char16_t>(Cp1252ToCodePoint(static_cast<BYTE>(text[i]))));
    return result;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // The bound is tested before text[i + 1] is read, so a high surrogate at the very end
        // falls through to the replacement below.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written below as F0 9F
            // 98 80.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            result.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            // The lead byte takes the top bits and each further byte six more: U+00E9 becomes C3
            // A9.
            result.push_back(static_cast<char>(0xC0 | (c >> 6)));
            result.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            result.push_back(static_cast<char>(0xE0 | (c >> 12)));
            result.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            result.push_back(static_cast<char>(0xF0 | (c >> 18)));
            result.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return result;
}

std::size_t Utf16Length(const char16_t* text)
{
    std::size_t n = 0;
    // A null pointer counts as empty text.
    if (text)
        while (text[n])
            ++n;
    return n;
}
