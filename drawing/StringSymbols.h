#pragma once

// The symbols of the string components and the string collections.

#include "model/PrimitiveSymbol.h"

void BuildStringSymbols(PrimitiveSymbolTable& table, Gdiplus::Graphics* context);
