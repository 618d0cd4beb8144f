#pragma once

// The table through which generated code finds the voice groups of a poly
// sound process list: the data block addresses of the active processes,
// then their count right after the 1024 entries. The poly-to-mono mixers
// bind "p_dataMems" to the table and "p_nProcesses" to its count and read
// both every sample, so voice groups come and go without a relink.

#include "platform/WinTypes.h"

#include <cstddef>

struct CPolyBlockTable {
    static constexpr int kCapacity = 1024;

    BYTE* blocks[kCapacity] = {};
    DWORD count = 0; // valid entries: min(active processes, 1024)
};

static_assert(offsetof(CPolyBlockTable, count) == 4096, "generated code reads the count 4096 bytes after the table");
