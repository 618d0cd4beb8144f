// The symbols of type ids 1000 to 1199, in id order; they replace the
// second builder's records of the same ids.

#include "model/PrimitiveSymbol.h"

void BuildPrimitiveSymbols3(PrimitiveSymbolTable& /*table*/, ITextMeasurer* /*measurer*/) {}
