#pragma once

// Hatched outlines: a bitmap resource of the library as a texture, one
// texture pixel per eighth of a grid unit, stroked as a pen a quarter of a
// grid unit wide. The frames of superseded components (6017), of components
// and modules in error (6020) and of modules left out of exports (6001).

#include "platform/Gdiplus.h"

inline constexpr int kExportExcludedHatch = 6001;
inline constexpr int kSupersededHatch = 6017;
inline constexpr int kErrorHatch = 6020;

// The decoded bitmap resource of that id (type "BITMAP"), kept for the
// thread that asked; null when the library has none.
Gdiplus::Bitmap* GetBitmapResource(int id);

// Outlines the rectangle (pixels) as a rounded rectangle of corner diameter
// cornerDiameter with the hatch; nothing when the bitmap is missing.
void DrawHatchedRoundRect(Gdiplus::Graphics* graphics, int bitmapId, const RectF& rect, float zoom,
                          float cornerDiameter);
