#pragma once

// The 16-byte globally unique id of COM, in its Windows layout.

#include "platform/WinTypes.h"

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];

    friend bool operator==(const GUID&, const GUID&) = default;
};

static_assert(sizeof(GUID) == 16);
