#pragma once

// The symbols of the typed collections (arrays, fixed-size arrays,
// histories, element readers, queues and stacks) and of the integer
// operators, one titled pin box each.

#include "model/PrimitiveSymbol.h"

void BuildCollectionSymbols(PrimitiveSymbolTable& table, Gdiplus::Graphics* context);
