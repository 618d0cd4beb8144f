#pragma once

// The "! Click" tab that the board hub and its modules show over the lower
// left of their body when the user should look at a message: the board
// stopped answering, or a module was refused its claw. A click on it shows
// the message.

#include "platform/Geometry.h"

namespace Gdiplus {
class Graphics;
}

class CInst;
class CPrimitiveSymbol;

// Draws the tab on the body of a component drawn at position (grid units)
// with the symbol's size, clipped to the body.
void DrawAttentionMarker(Gdiplus::Graphics& g, const CPrimitiveSymbol& symbol, const PointF& position, float zoom);

// Whether point (grid units from the component's corner, zoom 1) falls on
// the tab's hit area of a body height high.
bool IsOnAttentionMarker(const PointF& point, float height);

// Asks the engine to redraw the component when its module is the one shown,
// so that the marker appears or goes.
void RedrawMarkerOf(CInst& component);
