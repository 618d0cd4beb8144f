#pragma once

// CInstViewPrimitive: the base of the drawing primitives. A primitive
// paints while a draw call passes through it and then hands the same call
// to the views below, whatever it painted; every other view call passes
// through unchanged. What it paints is pulled from its inputs during the
// draw (with the draw's run-time id unless a member says otherwise); GDI+
// objects it makes live for that one draw. GUI thread only; no state.

#include "model/InstViewBase.h"
#include "platform/GdiplusPen.h"

#include <memory>
#include <optional>

class CInstViewPrimitive : public CInstViewBase {
public:
    using CInstViewBase::CInstViewBase;
    void L2R_Draw(int id, Gdiplus::Graphics& g, float x, float y, float zoom, short index, const RectF* update) final;

protected:
    // One draw call as the primitive sees it.
    struct DrawCall {
        int id;
        Gdiplus::Graphics& g;
        float x, y, zoom;
        // The area of an input in device pixels; none without an area or
        // with an area that is not a number.
        std::optional<RectF> Device(CInstViewPrimitive& self, int input) const;
    };
    // Paints; called only for calls with a zoom above 0 and offsets that
    // are numbers.
    virtual void Paint(const DrawCall& call) = 0;

    // A copy of the pen of the input (asked for with scale 1), its width
    // times the zoom; null without a pen.
    std::unique_ptr<Gdiplus::Pen> PenTimesZoom(const DrawCall& call, int input);
    // A solid brush of the input's colour; null without a colour.
    std::unique_ptr<Gdiplus::SolidBrush> BrushOf(const DrawCall& call, int input);
    // The Float of the input when it has a link, else the default.
    float FloatOr(int id, int input, float otherwise);
};
