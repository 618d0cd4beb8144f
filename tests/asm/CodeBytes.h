/*
 * Copies stage buffers out of a code object and reads single fields from them, so that tests can
 * compare emitted bytes and bound addresses.
 */
#pragma once

// The bytes of a code object's stage buffers, for tests.

#include "ArchiveBytes.h"
#include "asm/AsmCode.h"

#include <cstdint>
#include <cstring>

inline Bytes StageBytes(const CAsmCode& code, int n)
{
    const BYTE* start = code.GetStageCode(n);
    return Bytes(start, start + code.GetStageSize(n));
}

inline DWORD DwordAt(const CAsmCode& code, int n, DWORD offset)
{
    DWORD v;
    // Copied because the field may lie at an unaligned offset.
    std::memcpy(&v, code.GetStageCode(n) + offset, sizeof v);
    return v;
}

inline DWORD AddressOf(const void* p)
{
    // Keeps the low 32 bits, the width of the fields it is compared with.
    return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(p));
}
