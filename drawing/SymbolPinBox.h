#pragma once

// A ready-made symbol for components with a few named pins: a titled box
// with one pin per row on each side, sized to its title and labels. A pin
// with a hint shows its label; a pin with a label alone has it as its hint.

#include "model/PrimitiveSymbol.h"

#include <initializer_list>

struct SymbolPinText {
    int type;
    const char* label;
    const char* hint = "";
};

void DescribePinBox(CPrimitiveSymbol& symbol, const char* title, std::initializer_list<SymbolPinText> inputs,
                    std::initializer_list<SymbolPinText> outputs, Gdiplus::Graphics* context);
