#pragma once

// What CInst::DrawAt draws of a component before its connectors and its
// label: the shadow pass, the symbol and the hatched frame of a superseded
// component or one in error. A component that draws over its body draws
// this, then its own marks, then its connectors and label, as DrawAt does.
// GUI thread (drawing).

#include "platform/Gdiplus.h"

class CInst;

// False, having drawn nothing, without a symbol, at zoom 0 or where
// nothing of the component would show.
bool DrawInstBody(CInst& component, Gdiplus::Graphics& g, const PointF& position, float zoom);
