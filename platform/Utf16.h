#pragma once

// UTF-16 text of the drawing layer: made from CP1252 CStrings, handed to the
// text library as UTF-8. Unpaired surrogates become U+FFFD.

#include "platform/CString.h"

#include <string>
#include <string_view>

std::u16string Cp1252ToUtf16(const CString& text);
std::string Utf16ToUtf8(std::u16string_view text);
// A null-terminated UTF-16 text's length, without the terminator.
std::size_t Utf16Length(const char16_t* text);
