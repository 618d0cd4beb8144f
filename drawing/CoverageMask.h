#pragma once

// One-colour shapes drawn from their remembered coverage.
//
// Filling or stroking a shape of one solid colour changes each pixel the
// shape covers as a function of that pixel, the colour and the fraction of
// the pixel the shape covers: the drawing library rasterizes the shape
// into coverage and blends the colour into each pixel by it. The coverage
// depends only on the shape's outline and on where it falls within the
// surface's pixels, so it is rasterized once (the shape drawn in opaque
// white onto a clear picture, whose alpha is then the coverage) and kept;
// drawing the shape again blends its colour into the surface's pixels by
// the kept coverage with the library's own arithmetic (for an opaque colour
// a linear blend rounded as the library rounds it, for a translucent one
// the colour masked by the coverage and laid over the pixel), which gives
// the bytes that drawing the shape gives, without building and rasterizing
// its outline each time.
//
// Only smoothed shapes on a surface of 32-bit premultiplied pixels in
// memory, under a world transform that translates, that lie wholly on the
// surface and within one rectangle of a clip of whole pixels (the library
// rasterizes a shape that a clip cuts another way), are drawn this way;
// elsewhere the caller draws the shape itself.

#include "platform/Gdiplus.h"

#include <functional>
#include <string_view>

// Draws on g what paint draws with colour, from the coverage remembered for
// description, and answers true; answers false, having drawn nothing, when
// the caller must draw the shape itself. description names everything the
// shape's outline depends on in world coordinates (g's modes and the
// fraction of a pixel at which world coordinates fall are added); bounds
// (world coordinates) holds every pixel the shape can change; paint draws
// the shape in the colour given on the graphics given, with that graphics'
// world transform, and is called only to rasterize a coverage not yet kept.
bool DrawByCoverage(Gdiplus::Graphics& g, std::string_view description, const RectF& bounds, Gdiplus::ARGB colour,
                    const std::function<void(Gdiplus::Graphics&, Gdiplus::ARGB)>& paint);

// The coverages kept on this thread, and forgetting them (tests).
std::size_t GetCoverageMaskCount();
void ClearCoverageMasks();

// For its lifetime, DrawByCoverage on this thread answers false, so that
// every shape is rasterized where it is drawn: what the coverage must
// reproduce (tests compare the two).
class CRasterizeShapesScope {
public:
    CRasterizeShapesScope();
    ~CRasterizeShapesScope();
    CRasterizeShapesScope(const CRasterizeShapesScope&) = delete;
    CRasterizeShapesScope& operator=(const CRasterizeShapesScope&) = delete;

private:
    bool m_kept;
};
