#pragma once

// Type 599: the moving regions of a video, from a motion history kept over
// the last frames; the history shows in the blue channel of output 0. In 1
// the difference threshold (30 unlinked), in 2 the history's length in
// seconds (1.0 unlinked), in 3 and in 4 the least and greatest time step of
// the motion gradient (0.05 and 0.5 unlinked): the defaults apply to
// unlinked inputs only. Out 1 whether anything moves; out 2 to out 6 the
// centre x, centre y, width, height and direction (degrees) of each region.
// The history's timestamps are the process clock's, so it fades in real
// time whether or not frames arrive.

#include "components/vision/InstOpenCVProcessor.h"
#include "components/vision/VisionModule.h"

#include <array>

class CInstMotionDetect : public CInstOpenCVProcessor {
public:
    static constexpr short kTypeId = 599;
    using CInstOpenCVProcessor::CInstOpenCVProcessor;
    CString GetName() override { return "Motion Detect"; }
    CString GetDescription() override { return "Finds the moving regions of a video"; }
    bool R2L_GetBoolean(int id, short index) override;
    FloatArray* R2L_GetFloatArray(int id, short index) override;
    bool Process(const CVideoFrame& in, CVideoFrame& out, int id) override;

    // The lists in output order: centre x, centre y, width, height, angle.
    static constexpr int kListCount = 5;

private:
    CVisionHandle m_detector; // made at the first frame
    std::array<FloatArray, kListCount> m_lists;
    bool m_motion = false;
};
