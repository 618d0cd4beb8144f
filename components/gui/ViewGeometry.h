#pragma once

// What the view and drawing components share: areas in grid units turned
// into device rectangles of a draw call, the check that a draw call and a
// rectangle describe something that can be painted, and the pulls that
// most primitives make.

#include "platform/Geometry.h"

#include <cmath>

namespace gui {

// The area (grid units, relative to the view's origin) in device pixels:
// scaled by the zoom, then moved by the draw call's offsets.
inline RectF ToDevice(const RectF& area, float zoom, float x, float y)
{
    return RectF(area.X * zoom - x, area.Y * zoom - y, area.Width * zoom, area.Height * zoom);
}

inline bool IsFinite(const RectF& r)
{
    return std::isfinite(r.X) && std::isfinite(r.Y) && std::isfinite(r.Width) && std::isfinite(r.Height);
}

// A draw call at a zoom of 0, a negative or a non-number zoom, or with
// offsets that are not numbers, paints nothing.
inline bool IsDrawableCall(float x, float y, float zoom)
{
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(zoom) && zoom > 0;
}

} // namespace gui
