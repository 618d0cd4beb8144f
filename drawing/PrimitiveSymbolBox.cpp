/*
 * Builds a titled box symbol in the caller's table, laying it out with the context only after its
 * title, pins and flags are set.
 */
#include "drawing/PrimitiveSymbolBox.h"

void AddPinBox(PrimitiveSymbolTable& table, Gdiplus::Graphics* context, int id, const char* title,
               std::initializer_list<SymbolBoxPin> inputs, std::initializer_list<SymbolBoxPin> outputs, DWORD flags)
{
    CPrimitiveSymbol& symbol = CreatePrimitiveSymbol(table, id);
    symbol.SetTitle(title, true);
    int row = 1;
    for (const SymbolBoxPin& pin : inputs)
        symbol.AddInputPin(row++, pin.type, pin.label, pin.hint);
    // Outputs count afresh: after three inputs on rows 1 to 3, the first output still takes row 1.
    row = 1;
    for (const SymbolBoxPin& pin : outputs)
        symbol.AddOutputPin(row++, pin.type, pin.label, pin.hint);
    symbol.SetFlags(flags);
    symbol.Layout(context);
}
