#pragma once

// Type 598: the regions of a frame whose colour lies within an HSV range,
// drawn white on black on output 0. In 1 and in 2 the lower and upper bounds
// (hue in degrees 0..360, saturation and value 0..255, both inclusive),
// pulled as float arrays from String pins; in 3 the least region area.
// Out 1 the box of the largest region (null without one), out 2 the region
// count, out 3 and out 4 the largest region's centre: the mean of its outer
// contour points.

#include "components/vision/InstOpenCVProcessor.h"
#include "platform/Geometry.h"

class CInstColorDetect : public CInstOpenCVProcessor {
public:
    static constexpr short kTypeId = 598;
    using CInstOpenCVProcessor::CInstOpenCVProcessor;
    CString GetName() override { return "Color Detect"; }
    CString GetDescription() override { return "Finds the regions of a colour range in a video frame"; }
    int R2L_GetInt(int id, short index) override;
    RectF* R2L_GetArea(int id, short index) override;
    bool Process(const CVideoFrame& in, CVideoFrame& out, int id) override;

private:
    RectF m_box;
    int m_count = 0;
    int m_centreX = 0;
    int m_centreY = 0;
};
