#pragma once

// The symbols of the data-flow operators: maths glyphs in a green body with
// a white glyph, and converter boxes, all offered in the toolbox.

#include "model/PrimitiveSymbol.h"

inline constexpr DWORD kDataOperatorBody = 0xFF006000;
inline constexpr DWORD kDataOperatorGlyph = 0xFFFFFFFF;
inline constexpr float kConverterWidth = 7.0f;

inline void AddDataGlyph(PrimitiveSymbolTable& table, int id, int first, int second, int output, const char* name)
{
    CPrimitiveSymbol& symbol = CreatePrimitiveSymbol(table, id);
    symbol.InitMathsGlyph(first, second, output, kDataOperatorBody, kDataOperatorGlyph, name);
    symbol.SetFlags(CPrimitiveSymbol::tfToolbox);
}

inline void AddConverter(PrimitiveSymbolTable& table, int id, int input, int output, const char* title)
{
    CPrimitiveSymbol& symbol = CreatePrimitiveSymbol(table, id);
    symbol.InitBoolTrigger(input, output, title, kConverterWidth);
    symbol.SetFlags(CPrimitiveSymbol::tfToolbox);
}
