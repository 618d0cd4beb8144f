#pragma once

// Numeric constants as text, shared by the assembler's declarations and by
// the DSP code translator, which writes constants into the assembly text
// it generates. Parsing never fails: unreadable text gives 0. A constant
// written by a formatter reads back to the same bits through the parser of
// the same precision. Floating-point values travel as bit patterns, so
// that NaN payloads and masks survive.

#include "platform/CString.h"
#include "platform/WinTypes.h"

// "true" -1, "false" 0; a text longer than two characters whose second
// character is 'x' is unsigned hexadecimal from the third character on;
// anything else a signed decimal (its leading part).
LONG ParseIntConstant(const char* text);
// "true" all 32 bits set, "false" 0.0; the hexadecimal form gives the raw
// pattern; anything else is read as a decimal number in single precision.
DWORD ParseFloatConstant(const char* text);
// The same with 64-bit patterns and double precision.
ULONGLONG ParseDoubleConstant(const char* text);

CString FormatIntConstant(LONG value);
// Negative zero, infinities and NaN as "0x" and the lower-case hexadecimal
// pattern. Any other value as "%g" when that reads back to the same bits,
// otherwise the shortest "%.Ng" text that does; without an exponent,
// trailing zeros and then a trailing '.' are removed.
CString FormatFloatConstant(DWORD bits);
CString FormatDoubleConstant(ULONGLONG bits);
