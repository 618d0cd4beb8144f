#pragma once

// Bytes as the device components show them: two upper-case hexadecimal
// digits per byte.

#include "platform/CString.h"

#include <cstddef>

CString HexOf(const unsigned char* bytes, std::size_t count);
