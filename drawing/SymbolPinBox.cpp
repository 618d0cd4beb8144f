/*
 * Fills a symbol with its title and pins, numbering inputs and outputs separately from row 1, and
 * runs Layout last because the box is sized to them.
 */
#include "drawing/SymbolPinBox.h"

void DescribePinBox(CPrimitiveSymbol& symbol, const char* title, std::initializer_list<SymbolPinText> inputs,
                    std::initializer_list<SymbolPinText> outputs, Gdiplus::Graphics* context)
{
    symbol.SetTitle(title, true);
    int row = 1;
    for (const SymbolPinText& pin : inputs)
        symbol.AddInputPin(row++, pin.type, pin.label, pin.hint);
    row = 1;
    for (const SymbolPinText& pin : outputs)
        symbol.AddOutputPin(row++, pin.type, pin.label, pin.hint);
    symbol.SetFlags(CPrimitiveSymbol::tfToolbox);
    symbol.Layout(context);
}
