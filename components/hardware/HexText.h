#pragma once

// Bytes as the device components show them: two upper-case hexadecimal
// digits per byte; and the board hub's field conversions, in which its
// messages and its modules' commands are written.

#include "platform/CString.h"

#include <cstddef>

CString HexOf(const unsigned char* bytes, std::size_t count);

// The low byte of value, two digits.
CString ToHexByte(int value);
// value as "%X" with zeros in front up to four digits: values above 0xFFFF
// or below 0 (as their 32-bit pattern) give more digits.
CString ToHexWord(int value);
// The text read as "%X"; 0 when it does not begin with a hexadecimal digit.
int ParseHex(const CString& text);
// Each character (as a byte) as two digits.
CString TextToHex(const CString& text);
