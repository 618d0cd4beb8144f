#pragma once

// The body that components with growing connector lists draw for
// themselves (array builders and splits, selector, multiplexer, modulation
// matrix): a standard background 6 wide over the rows of the longer
// connector list, its shadow when the drawing layer's shadow switch is on
// (with the connectors' shadow pass), and the symbol's title across the top.

#include "platform/CString.h"
#include "platform/GdiplusTypes.h"

class CInst;

namespace Gdiplus {
class Graphics;
}

// The label's place: above the body, as wide as it.
RectF GrowingComponentLabelRect(const PointF& position);

void DrawGrowingBody(CInst& component, Gdiplus::Graphics& g, const PointF& position, float zoom, const CString& title);
