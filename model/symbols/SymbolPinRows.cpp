/*
 * Adds the pins of two tables to a symbol, numbering inputs and outputs separately from row 1 in
 * table order.
 */
#include "model/symbols/SymbolPinRows.h"

void AddPinRows(CPrimitiveSymbol& symbol, const std::vector<SymbolPinRow>& inputs,
                const std::vector<SymbolPinRow>& outputs)
{
    int row = 1;
    for (const SymbolPinRow& pin : inputs)
        symbol.AddInputPin(row++, pin.type, pin.label, pin.hint);
    row = 1;
    for (const SymbolPinRow& pin : outputs)
        symbol.AddOutputPin(row++, pin.type, pin.label, pin.hint);
}
