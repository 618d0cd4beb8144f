#pragma once

// A symbol's pins as two tables, one row per pin in connector order: the
// connector type, the label and the hint. The pins take rows 1, 2, ... of a
// titled box.

#include "model/PrimitiveSymbol.h"

#include <vector>

struct SymbolPinRow {
    int type;
    const char* label;
    const char* hint;
};

inline void AddPinRows(CPrimitiveSymbol& symbol, const std::vector<SymbolPinRow>& inputs,
                       const std::vector<SymbolPinRow>& outputs)
{
    int row = 1;
    for (const SymbolPinRow& pin : inputs)
        symbol.AddInputPin(row++, pin.type, pin.label, pin.hint);
    row = 1;
    for (const SymbolPinRow& pin : outputs)
        symbol.AddOutputPin(row++, pin.type, pin.label, pin.hint);
}
