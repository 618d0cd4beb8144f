#pragma once

// IGuiItemTransform: a view component that moves or scales the views below
// it maps rectangles between its child view and its parent view, both in
// grid units. A GUI item collected through such components carries them,
// innermost first, so that its caller can place the item's panel.

#include "platform/Geometry.h"

class IGuiItemTransform {
public:
    virtual ~IGuiItemTransform() = default;
    virtual RectF ToParent(const RectF& child) = 0;
    virtual RectF ToChild(const RectF& parent) = 0;
};
