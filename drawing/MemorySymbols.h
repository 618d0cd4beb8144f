#pragma once

// The symbols of the memory components and the block arrays.

#include "model/PrimitiveSymbol.h"

void BuildMemorySymbols(PrimitiveSymbolTable& table, Gdiplus::Graphics* context);
