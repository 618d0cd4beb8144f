#pragma once

// The primitives that outline (with a pen) or fill (with a colour) one
// shape in the rectangle of their Area input: rectangles (219, 218),
// ellipses (221, 220), an arc (109), a line (62) and rounded rectangles
// (98, 53).

#include "components/gui/InstViewPrimitive.h"

// Inputs: View, Area, Pen (and the shape's own after them).
class CInstPenShape : public CInstViewPrimitive {
public:
    using CInstViewPrimitive::CInstViewPrimitive;

protected:
    void Paint(const DrawCall& call) override;
    virtual void Outline(const DrawCall& call, const Gdiplus::Pen& pen, const RectF& rect) = 0;
};

// Inputs: View, Area, Colour (and the shape's own after them).
class CInstFillShape : public CInstViewPrimitive {
public:
    using CInstViewPrimitive::CInstViewPrimitive;

protected:
    void Paint(const DrawCall& call) override;
    virtual void Fill(const DrawCall& call, const Gdiplus::Brush& brush, const RectF& rect) = 0;
};

class CInstViewDrawRect : public CInstPenShape {
public:
    using CInstPenShape::CInstPenShape;
    void Outline(const DrawCall& call, const Gdiplus::Pen& pen, const RectF& rect) override;
};

class CInstViewFillRect : public CInstFillShape {
public:
    using CInstFillShape::CInstFillShape;
    void Fill(const DrawCall& call, const Gdiplus::Brush& brush, const RectF& rect) override;
};

class CInstDrawEllipse : public CInstPenShape {
public:
    using CInstPenShape::CInstPenShape;
    void Outline(const DrawCall& call, const Gdiplus::Pen& pen, const RectF& rect) override;
};

class CInstDrawFEllipse : public CInstFillShape {
public:
    using CInstFillShape::CInstFillShape;
    void Fill(const DrawCall& call, const Gdiplus::Brush& brush, const RectF& rect) override;
};

// From the rectangle's top-left corner to its bottom-right corner.
class CInstDrawLine : public CInstPenShape {
public:
    using CInstPenShape::CInstPenShape;
    void Outline(const DrawCall& call, const Gdiplus::Pen& pen, const RectF& rect) override;
};

// Input 3: the corner's arc box in grid units (1 while unlinked).
class CInstDrawRRect : public CInstPenShape {
public:
    using CInstPenShape::CInstPenShape;
    void Outline(const DrawCall& call, const Gdiplus::Pen& pen, const RectF& rect) override;
};

class CInstDrawFRRect : public CInstFillShape {
public:
    using CInstFillShape::CInstFillShape;
    void Fill(const DrawCall& call, const Gdiplus::Brush& brush, const RectF& rect) override;
};

// Inputs 3 and 4: start and sweep angles in degrees, clockwise from the
// positive x axis. The pen is asked for at the zoom and drawn as answered.
class CInstViewDrawArc : public CInstViewPrimitive {
public:
    using CInstViewPrimitive::CInstViewPrimitive;

protected:
    void Paint(const DrawCall& call) override;
};
