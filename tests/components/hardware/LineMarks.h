#pragma once

// The line marks of the LabJack and Measurement Computing components in
// the drawings: the marks alone against a reference image, and DrawAt
// drawing them over the body, beside the connectors.

#include "../../drawing/DrawingTestSupport.h"
#include "model/ConnectorOut.h"
#include "model/Inst.h"
#include "model/symbols/PrimitiveSymbol.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace qmtest {

inline constexpr float kMarksZoom = 16.0f;
inline const PointF kMarksAt(1.0f, 1.0f);

// The component's marks alone, drawn at (1, 1) at kMarksZoom on white into
// an image of the reference's size, against the reference.
template <class Component>
::testing::AssertionResult MarksMatchReference(Component& component, const char* reference, int width, int height)
{
    TestCanvas canvas(width, height);
    component.DrawLineMarks(canvas.graphics, kMarksAt, kMarksZoom);
    return MatchesReference(canvas.bitmap, reference, 12, 4);
}

// An idle pin's box, ARGB A0606060, over a colour.
inline Gdiplus::ARGB OverIdleBox(Gdiplus::ARGB below)
{
    Gdiplus::ARGB out = 0xFF000000;
    for (int shift : {0, 8, 16}) {
        const double channel = ((below >> shift) & 0xFF) * (1.0 - 0xA0 / 255.0) + 0x60 * (0xA0 / 255.0);
        out |= static_cast<Gdiplus::ARGB>(channel + 0.5) << shift;
    }
    return out;
}

inline bool Near(Gdiplus::ARGB a, Gdiplus::ARGB b, int tolerance)
{
    for (int shift : {0, 8, 16, 24})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// Draws the component whole and as the component base alone draws it: in
// the middle of the idle box of the output pin `output` the whole drawing
// is the box over the base's pixel (the symbol's label tab there); the
// pin's connector icon, beside the box outside the body, is the base's.
inline void ExpectIdleBoxOverTheBody(CInst& component, int output)
{
    const int w = static_cast<int>((component.GetSymbol()->GetWidth() + 2) * kMarksZoom);
    const int h = static_cast<int>((component.GetSymbol()->GetHeight() + 3) * kMarksZoom);
    TestCanvas whole(w, h), base(w, h);
    component.DrawAt(whole.graphics, kMarksAt, kMarksZoom, 0);
    component.CInst::DrawAt(base.graphics, kMarksAt, kMarksZoom, 0);
    const CConnectorOut* pin = component.GetOutput(output);
    const float pinX = (kMarksAt.X + pin->GetXOffset()) * kMarksZoom;
    const float pinY = (kMarksAt.Y + pin->GetYOffset()) * kMarksZoom;
    // The box ends at the body's right edge, where the pin is.
    const int boxX = static_cast<int>(pinX - 2.5f * kMarksZoom), boxY = static_cast<int>(pinY);
    EXPECT_NE(base.Pixel(boxX, boxY), 0xFFFFFFFF);
    EXPECT_TRUE(Near(whole.Pixel(boxX, boxY), OverIdleBox(base.Pixel(boxX, boxY)), 2))
        << std::hex << whole.Pixel(boxX, boxY) << " over " << base.Pixel(boxX, boxY);
    int icon = 0;
    for (int y = static_cast<int>(pinY - 0.9f * kMarksZoom); y < static_cast<int>(pinY + 0.9f * kMarksZoom); ++y)
        for (int x = static_cast<int>(pinX); x < static_cast<int>(pinX + kMarksZoom); ++x) {
            icon += base.Pixel(x, y) != 0xFFFFFFFF;
            EXPECT_EQ(whole.Pixel(x, y), base.Pixel(x, y)) << x << "," << y;
        }
    EXPECT_GT(icon, 0);
}

} // namespace qmtest
