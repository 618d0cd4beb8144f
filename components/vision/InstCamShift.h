#pragma once

// Type 597: follows a coloured object through a video. A trigger on in 2
// starts tracking the region on in 1 (learning its hue histogram) when not
// tracking, and otherwise finds the object in the frame on in 0; in 3
// stops. In 4 and in 5 are the least saturation and brightness of the
// pixels that count (0 unlinked). Out 0 the box around the object (null
// while not tracking), out 1 its angle in degrees, out 2 whether tracking;
// all three fire after every step, also one that found nothing. A step
// that fails (a frame of another size than the one tracking started on,
// say) keeps the box and the angle; no frame output.

#include "components/vision/InstOpenCVBase.h"
#include "components/vision/VisionModule.h"
#include "platform/Geometry.h"

class CInstCamShift : public CInstOpenCVBase {
public:
    static constexpr short kTypeId = 597;
    using CInstOpenCVBase::CInstOpenCVBase;
    CString GetName() override { return "CamShift"; }
    CString GetDescription() override { return "Tracks a coloured object through a video"; }
    bool R2L_GetBoolean(int id, short index) override;
    float R2L_GetFloat(int id, short index) override;
    RectF* R2L_GetArea(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    void TrackFrame();

    RectF m_startRegion;
    RectF m_box;
    float m_angle = 0.0f;
    bool m_tracking = false;
    CVisionHandle m_tracker; // made at the first start
};
