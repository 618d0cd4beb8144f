#pragma once

// The primitives that draw lists of values into the rectangle of an Area:
// one dot per value (618), a line or curve through the values, optionally
// filled down to the zero line (230), and a line or curve through a point
// array (241). Unipolar values run from 0 at the bottom edge to 1 at the
// top; bipolar ones from -1 at the bottom to 1 at the top.

#include "components/gui/InstViewPrimitive.h"

// Inputs: View, FloatArray, Area, Colour, Float dot size (grid units),
// Boolean bipolar (true while unlinked).
class CInstDrawGraphDots : public CInstViewPrimitive {
public:
    using CInstViewPrimitive::CInstViewPrimitive;

protected:
    void Paint(const DrawCall& call) override;
};

// Inputs: View, FloatArray, Area, Pen, Boolean bipolar, Boolean
// logarithmic, Boolean curve, Int fill (1 solid, 2 gradient).
class CInstDrawGraphLines : public CInstViewPrimitive {
public:
    using CInstViewPrimitive::CInstViewPrimitive;

protected:
    void Paint(const DrawCall& call) override;
};

// Inputs: View, Area, PointArray, Pen, Boolean bipolar, Boolean curve.
class CInstDrawPALines : public CInstViewPrimitive {
public:
    using CInstViewPrimitive::CInstViewPrimitive;

protected:
    void Paint(const DrawCall& call) override;
};
