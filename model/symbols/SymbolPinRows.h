#pragma once

// A symbol's pins as two tables, one row per pin in connector order: the
// connector type, the label and the hint. The pins take rows 1, 2, ... of a
// titled box. A pin with a hint shows its label; a pin with a label alone
// has it as its hint.

#include "model/symbols/PrimitiveSymbol.h"

#include <vector>

struct SymbolPinRow {
    int type;
    const char* label;
    const char* hint = "";
};

void AddPinRows(CPrimitiveSymbol& symbol, const std::vector<SymbolPinRow>& inputs,
                const std::vector<SymbolPinRow>& outputs);
