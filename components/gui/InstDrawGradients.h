#pragma once

// The primitives that fill a rectangle or the ellipse inside it with a
// gradient: linear from a start to an end colour at an angle (446), and
// from a centre colour out to a surround colour (447). The gradient is
// laid over the shape enlarged by one pixel on every side, so that the
// shape's own edge pixels take the end colours.

#include "components/gui/InstViewPrimitive.h"

// Inputs: View, Area, String shape ("ell..." for the ellipse), Colour
// start, Colour end, Float angle (degrees).
class CInstFillLinearGradRect : public CInstViewPrimitive {
public:
    using CInstViewPrimitive::CInstViewPrimitive;

protected:
    void Paint(const DrawCall& call) override;
};

// Inputs: View, Area, String shape ("rect..." for the rectangle), Colour
// centre, Colour surround, Float centre x, Float centre y (grid units of
// the view, used when either has a link), Float focus x, Float focus y.
class CInstFillRadialGradRect : public CInstViewPrimitive {
public:
    using CInstViewPrimitive::CInstViewPrimitive;

protected:
    void Paint(const DrawCall& call) override;
};
