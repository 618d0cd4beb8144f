#pragma once

// Conversions between the ANSI code page (Windows-1252), in which every
// CString holds its text, and the Unicode forms used where text crosses to
// the operating system or a library (UTF-8) or is read from a wide archive
// string (UTF-16).
//
// Every one of the 256 bytes maps to one code point and back, so a CP1252
// text survives a round trip through UTF-8 unchanged. The five bytes that
// Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1
// control characters of the same value. A character outside Windows-1252
// becomes '?', as does every malformed UTF-8 or UTF-16 sequence.

#include "platform/CString.h"

#include <string>
#include <string_view>

// The code point of one CP1252 byte.
char32_t Cp1252ToCodePoint(BYTE byte);

// The CP1252 byte of a code point, or '?' when Windows-1252 lacks it.
char Cp1252FromCodePoint(char32_t codePoint);

std::string Cp1252ToUtf8(const CString& text);
CString Utf8ToCp1252(std::string_view utf8);
CString Utf16ToCp1252(std::u16string_view utf16);
