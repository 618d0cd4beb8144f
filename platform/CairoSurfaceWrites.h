#pragma once

// Drawing layer only: a count of the writes made to a surface's pixels,
// kept with the surface, so that every graphics drawing on it and its
// image's own pixel writes count into the same one. Two equal counts of a
// surface mean that nothing was written to it in between.

struct _cairo_surface;

namespace Gdiplus {

void CountSurfaceWrite(_cairo_surface* surface);
// The surface's count itself, made when missing, for a caller that counts
// often (a graphics keeps it); null when there is no room for it.
unsigned long long* GetSurfaceWritesCounter(_cairo_surface* surface);
// What a surface that keeps no count (no room for it) answers: a new
// number each time, as if written between any two looks.
unsigned long long NewUnknownWrites();

} // namespace Gdiplus
