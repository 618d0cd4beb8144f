#pragma once

// What the drawing tests share: bitmaps to draw into and read back, a
// comparison with reference images that keeps the actual image on failure,
// and fonts pinned to the Liberation families that make.sh installs (a
// fontconfig setup of this process that sees no other fonts), so that text
// renders the same on every machine.

#include "platform/Gdiplus.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// An opaque or transparent bitmap with its graphics.
struct TestCanvas {
    TestCanvas(int width, int height, Gdiplus::Color background = 0xFFFFFFFF);
    Gdiplus::Bitmap bitmap;
    Gdiplus::Graphics graphics;

    Gdiplus::ARGB Pixel(int x, int y) const;
};

// The folder where failing tests leave their actual images.
std::string TestOutputFolder();

// Compares the bitmap with the PNG under tests/drawing/reference: every
// channel of every pixel within tolerance of what the reference holds in
// the pixel's 3 x 3 neighbourhood, but for at most `outliers` pixels. On
// failure the actual image is written to the output folder under the
// reference's name.
::testing::AssertionResult MatchesReference(Gdiplus::Bitmap& actual, const std::string& referenceName, int tolerance,
                                            int outliers);
