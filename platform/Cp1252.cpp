#include "platform/Cp1252.h"

#include <array>

namespace {

constexpr char32_t kUndefined = 0;

// Code points of the bytes 0x80 to 0x9F, the only range where Windows-1252
// differs from Latin-1. kUndefined marks the five bytes without a character.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC,     kUndefined, 0x201A, 0x0192, 0x201E, 0x2026,     0x2020, 0x2021,     // 80
    0x02C6,     0x2030,     0x0160, 0x2039, 0x0152, kUndefined, 0x017D, kUndefined, // 88
    kUndefined, 0x2018,     0x2019, 0x201C, 0x201D, 0x2022,     0x2013, 0x2014,     // 90
    0x02DC,     0x2122,     0x0161, 0x203A, 0x0153, kUndefined, 0x017E, 0x0178,     // 98
};

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // Every code point of Windows-1252 lies in the basic plane.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at `pos` and advances past it. A malformed
// sequence (stray continuation byte, truncation, overlong form, surrogate,
// beyond U+10FFFF) yields an invalid code point and consumes one byte, so
// the next lead byte is decoded afresh.
char32_t DecodeUtf8(std::string_view s, size_t& pos)
{
    constexpr char32_t kInvalid = 0xFFFFFFFF;
    const BYTE lead = static_cast<BYTE>(s[pos]);
    int extra;
    char32_t cp;
    char32_t minimum;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        ++pos;
        return kInvalid;
    }
    if (pos + extra >= s.size()) { // truncated at the end
        ++pos;
        return kInvalid;
    }
    for (int i = 1; i <= extra; ++i) {
        const BYTE next = static_cast<BYTE>(s[pos + i]);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return kInvalid;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return kInvalid;
    }
    pos += 1 + extra;
    return cp;
}

} // namespace

char32_t Cp1252ToCodePoint(BYTE byte)
{
    if (byte < 0x80 || byte >= 0xA0)
        return byte;
    const char32_t cp = kHighControls[byte - 0x80];
    return cp == kUndefined ? byte : cp;
}

char Cp1252FromCodePoint(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<char>(cp);
    for (size_t i = 0; i < kHighControls.size(); ++i) {
        const char32_t mapped = kHighControls[i] == kUndefined ? 0x80 + i : kHighControls[i];
        if (mapped == cp)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

std::string Cp1252ToUtf8(const CString& text)
{
    std::string out;
    out.reserve(text.GetLength());
    for (int i = 0; i < text.GetLength(); ++i)
        AppendUtf8(out, Cp1252ToCodePoint(static_cast<BYTE>(text.GetAt(i))));
    return out;
}

CString Utf8ToCp1252(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (size_t pos = 0; pos < utf8.size();)
        out += Cp1252FromCodePoint(DecodeUtf8(utf8, pos));
    return CString(out);
}

CString Utf16ToCp1252(std::u16string_view utf16)
{
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00
            && utf16[i + 1] <= 0xDFFF) {
            ++i; // a pair outside the basic plane: one character, never in CP1252
            out += '?';
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            out += '?'; // unpaired surrogate
        } else {
            out += Cp1252FromCodePoint(unit);
        }
    }
    return CString(out);
}
