#pragma once

// What a graphics can still draw on, told by the code that owns its surface
// (a window's buffer, a bitmap of known size) for the length of a scope, so
// that drawing code further down can leave out what falls wholly outside.
// The rectangle is kept where it was put on the surface: it follows later
// world translations, and with the graphics' clip it bounds the reach.
// Asking applies nothing to the graphics, so it changes no pixel that is
// drawn afterwards. Scopes belong to the thread that draws and nest.

#include "platform/Gdiplus.h"

class CDrawingReachScope {
public:
    // rect: in the graphics' current world coordinates.
    CDrawingReachScope(const Gdiplus::Graphics& g, const RectF& rect);
    ~CDrawingReachScope();
    CDrawingReachScope(const CDrawingReachScope&) = delete;
    CDrawingReachScope& operator=(const CDrawingReachScope&) = delete;

private:
    friend bool GetDrawingReach(const Gdiplus::Graphics& g, RectF& reach);
    const Gdiplus::Graphics* m_graphics; // borrowed for the scope
    RectF m_page;                        // the rectangle before the world transform
    const CDrawingReachScope* m_outer;
};

// A rectangle in g's current world coordinates outside which nothing drawn
// with g shows (empty when nothing can show); false when no scope tells g's
// reach, or when the world transform does more than translate.
bool GetDrawingReach(const Gdiplus::Graphics& g, RectF& reach);
