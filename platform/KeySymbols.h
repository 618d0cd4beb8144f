#pragma once

// The display's key symbols and the virtual keys they stand for: one table,
// a row per key or per run of keys whose symbols and virtual keys both
// count up together (letters, digits, function keys). A symbol in no row
// has no virtual key.

#include <cstddef>

struct KeySymbolRow {
    unsigned long firstKeysym;
    unsigned long lastKeysym; // firstKeysym for a single key
    int firstVirtualKey;
};

extern const KeySymbolRow kKeySymbolTable[];
extern const std::size_t kKeySymbolRowCount;

// 0 for a symbol in no row.
int VirtualKeyOfKeysym(unsigned long keysym);
