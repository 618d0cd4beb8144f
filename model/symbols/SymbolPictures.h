#pragma once

// Pictures of symbols: a symbol's elements drawn once per zoom, pass and
// pixel phase into a small transparent bitmap, and then copied wherever a
// component of that type is drawn. Symbols never change after the table is
// built, so a picture stays right for as long as the symbol lives; copying
// it costs a fraction of drawing the shapes and texts again.
//
// A picture is drawn for the fraction of a pixel at which the symbol falls,
// so that its edges are anti-aliased and its glyphs placed as a direct
// drawing would place them (components sit on whole grid points, so a zoom
// gives few fractions). Drawings under a world transform other
// than a translation, and symbols too large at the zoom, are drawn directly.
//
// The pictures belong to the thread that draws: each thread keeps its own,
// at most kMaxBytes of them, dropping the least recently used.

#include "platform/Gdiplus.h"

#include <cstddef>

class CPrimitiveSymbol;

// Draws the symbol's elements at grid point (x, y) as
// CPrimitiveSymbol::DrawElements does, from a picture when it can.
void DrawSymbolPicture(Gdiplus::Graphics& g, const CPrimitiveSymbol& symbol, float zoom, float x, float y,
                       bool shadowPass);

// Where the symbol's elements draw (either pass) in grid units from its
// point; false for a symbol without elements, which draws nothing.
bool GetSymbolDrawingBounds(const CPrimitiveSymbol& symbol, RectF& bounds);

// The pictures this thread keeps, and their bytes; dropping them all.
std::size_t GetSymbolPictureCount();
std::size_t GetSymbolPictureBytes();
void ClearSymbolPictures();
