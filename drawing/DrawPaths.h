#pragma once

// Rounded rectangles and block arrows, in pixels of the graphics. A corner
// diameter d rounds each corner with a quarter circle in a d x d box; the
// square variant keeps the bottom-left corner square.

#include "platform/Gdiplus.h"

// Arrow directions; any other value points down.
enum ArrowDirection { ArrowLeft = 1, ArrowUp = 2, ArrowDown = 3, ArrowRight = 4 };

void AddRoundRectPath(Gdiplus::GraphicsPath* path, const RectF& rect, float diameter, bool squareBottomLeft);
void DrawRoundRect(Gdiplus::Graphics* graphics, const Gdiplus::Pen* pen, const RectF& rect, float diameter);
void DrawRoundRectSquareCorner(Gdiplus::Graphics* graphics, const Gdiplus::Pen* pen, const RectF& rect, float diameter);
void FillRoundRect(Gdiplus::Graphics* graphics, const Gdiplus::Brush* brush, const RectF& rect, float diameter);
void FillRoundRectSquareCorner(Gdiplus::Graphics* graphics, const Gdiplus::Brush* brush, const RectF& rect,
                               float diameter);

// A seven-point arrow filling the rectangle: the head is headLength of the
// arrow's length and spans its whole breadth, the shaft is shaftWidth of
// the breadth wide and centred.
void AddArrowPath(Gdiplus::GraphicsPath* path, const RectF& rect, int direction, float headLength, float shaftWidth);
void FillArrow(Gdiplus::Graphics* graphics, const Gdiplus::Brush* brush, const RectF& rect, int direction,
               float headLength, float shaftWidth);

// The grey triangles in the top-right and bottom-right corners of a code
// view (pixels) that show that its text goes on above or below.
void DrawScrollMarks(Gdiplus::Graphics* graphics, const RectF& view, float zoom, bool linesAbove, bool linesBelow);
