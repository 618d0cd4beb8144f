#pragma once

// Scale-free records of a font and a pen: what a component holds and saves
// of a drawing object it was handed at some zoom, so that it can hand out
// an equal object at another zoom later.

#include "platform/CString.h"
#include "platform/Gdiplus.h"

class CArchive;

class CFontDesc {
public:
    // "Arial", size 1, regular.
    CFontDesc() = default;
    // The font's family, its size divided by the scale and its style; the
    // defaults without a font, "Arial" when the family cannot be had.
    CFontDesc(const Gdiplus::Font* font, float scale);

    // A new font, owned by the caller, of the size times the scale in pixels.
    Gdiplus::Font* CreateFont(float scale) const;
    bool Differs(const CFontDesc& other) const;
    void Load(CArchive& ar);
    void Save(CArchive& ar) const;

    CString family = "Arial";
    float size = 1.0f;
    int style = 0;
};

class CPenDesc {
public:
    // Width 1, opaque black, solid.
    CPenDesc() = default;
    CPenDesc(float width, DWORD argb, int dashStyle) : width(width), colour(argb), dashStyle(dashStyle) {}
    // The pen's width divided by the scale, its colour and dash style; the
    // defaults without a pen.
    CPenDesc(const Gdiplus::Pen* pen, float scale);

    // A new pen, owned by the caller, of the width times the scale.
    Gdiplus::Pen* CreatePen(float scale) const;
    bool Differs(const CPenDesc& other) const;
    void Load(CArchive& ar);
    void Save(CArchive& ar) const;

    float width = 1.0f;
    DWORD colour = 0xFF000000;
    int dashStyle = 0;
};
