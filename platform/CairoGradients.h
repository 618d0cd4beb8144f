#pragma once

// Drawing layer only: the drawing library's patterns of the gradient brushes.

struct _cairo_pattern;

namespace Gdiplus {

class Brush;

// The pattern that paints a linear or path gradient brush in user space
// (the caller destroys it); null for other brushes.
_cairo_pattern* GradientPattern(const Brush& brush);

} // namespace Gdiplus
