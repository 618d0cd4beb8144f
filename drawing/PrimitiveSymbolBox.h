#pragma once

// A titled box: the plain symbol of most components, its pins by row from
// row 1, inputs on the left and outputs on the right, each with a label
// and a hint (an empty hint takes the label).

#include "model/PrimitiveSymbol.h"

#include <initializer_list>

struct SymbolBoxPin {
    int type;
    const char* label;
    const char* hint = "";
};

void AddPinBox(PrimitiveSymbolTable& table, Gdiplus::Graphics* context, int id, const char* title,
               std::initializer_list<SymbolBoxPin> inputs, std::initializer_list<SymbolBoxPin> outputs, DWORD flags);
