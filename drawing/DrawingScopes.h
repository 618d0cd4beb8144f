#pragma once

// Scopes that change a graphics' settings for the length of a block and put
// the earlier ones back when it ends, innermost first. They belong to the
// thread that draws and take no locks.

#include "platform/Gdiplus.h"

// Antialiased lines, fills and text.
class CGraphicsQualityScope {
public:
    CGraphicsQualityScope(Gdiplus::Graphics* graphics, bool clearType);
    ~CGraphicsQualityScope();
    CGraphicsQualityScope(const CGraphicsQualityScope&) = delete;
    CGraphicsQualityScope& operator=(const CGraphicsQualityScope&) = delete;

private:
    Gdiplus::Graphics* m_graphics; // borrowed
    Gdiplus::SmoothingMode m_smoothing = Gdiplus::SmoothingModeInvalid;
    Gdiplus::TextRenderingHint m_textHint = Gdiplus::TextRenderingHintSystemDefault;
};

// Pixel-exact lines and fills.
class CGraphicsSharpScope {
public:
    CGraphicsSharpScope(Gdiplus::Graphics* graphics, bool clearType);
    ~CGraphicsSharpScope();
    CGraphicsSharpScope(const CGraphicsSharpScope&) = delete;
    CGraphicsSharpScope& operator=(const CGraphicsSharpScope&) = delete;

private:
    Gdiplus::Graphics* m_graphics; // borrowed
    Gdiplus::SmoothingMode m_smoothing = Gdiplus::SmoothingModeInvalid;
    Gdiplus::TextRenderingHint m_textHint = Gdiplus::TextRenderingHintSystemDefault;
};

// The clip narrowed to a rectangle (pixels of the graphics).
class CClipRectScope {
public:
    CClipRectScope(Gdiplus::Graphics* graphics, const Gdiplus::RectF& rect);
    ~CClipRectScope();
    CClipRectScope(const CClipRectScope&) = delete;
    CClipRectScope& operator=(const CClipRectScope&) = delete;

private:
    Gdiplus::Graphics* m_graphics; // borrowed
    Gdiplus::Region m_saved;
};
