#pragma once

// A component's label drawn as a badge: dark grey Arial text of 1.1 grid
// units on a rounded, softly shaded plate. The text starts at the position
// (grid units); a text wider than the label width is centred over it.

#include "platform/CString.h"
#include "platform/Gdiplus.h"

void DrawShortcutBadge(Gdiplus::Graphics* graphics, const CString& text, const PointF& position, float width,
                       float zoom);
// Where the badge would draw, in pixels; empty where it draws nothing.
Gdiplus::RectF ShortcutBadgeBounds(Gdiplus::Graphics* graphics, const CString& text, const PointF& position,
                                   float width, float zoom);
