#pragma once

// The primitives that draw text (96) and bitmaps: a whole bitmap with an
// optional opacity (106), part of a bitmap (172) and a whole bitmap through
// a colour matrix (372). A bitmap's natural size on a view is its pixel
// size times the zoom / 8, so at zoom 8 one bitmap pixel covers one device
// pixel. Bitmaps, colour matrices, the opacity, fonts and formats are
// pulled with a fresh run-time id.

#include "components/gui/InstViewPrimitive.h"

// Inputs: View, Area, Colour, String, Font, StringFormat.
class CInstDrawText : public CInstViewPrimitive {
public:
    using CInstViewPrimitive::CInstViewPrimitive;

protected:
    void Paint(const DrawCall& call) override;
};

// Inputs: View, Area, Bitmap, Int alpha.
class CInstDrawBitmap : public CInstViewPrimitive {
public:
    using CInstViewPrimitive::CInstViewPrimitive;

protected:
    void Paint(const DrawCall& call) override;
};

// Inputs: View, Bitmap, Area source (bitmap pixels), Area destination,
// ColourMatrix.
class CInstDrawBitmapArea : public CInstViewPrimitive {
public:
    using CInstViewPrimitive::CInstViewPrimitive;

protected:
    void Paint(const DrawCall& call) override;
};

// Inputs: View, Area, Bitmap, ColourMatrix.
class CInstDrawBitmapRC : public CInstViewPrimitive {
public:
    using CInstViewPrimitive::CInstViewPrimitive;

protected:
    void Paint(const DrawCall& call) override;
};
