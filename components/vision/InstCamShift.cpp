/*
 * Follows one object from frame to frame. A trigger on input 2 runs one step of TrackFrame, which
 * either starts on the region of input 1 or updates the box and angle of the object being
 * followed; a trigger on input 3 ends the tracking. The getters compute nothing: they read what
 * the last step left, so the outputs fire only after the members are set.
 */
#include "components/vision/InstCamShift.h"

#include "components/data/floats/FloatPulls.h"
#include "model/ComponentFactory.h"

bool CInstCamShift::R2L_GetBoolean(int, short index)
{
    return index == 2 && m_tracking;
}

float CInstCamShift::R2L_GetFloat(int, short index)
{
    return index == 1 ? m_angle : 0.0f;
}

RectF* CInstCamShift::R2L_GetArea(int, short index)
{
    return index == 0 && m_tracking ? &m_box : nullptr;
}

void CInstCamShift::L2R_TriggerId(int, short index)
{
    if (index == 2) {
        if (CheckVisionModule())
            TrackFrame();
    } else if (index == 3) {
        // Only the flag drops. The tracker handle stays for the next start, and output 1 goes on
        // reading the last angle until then.
        m_tracking = false;
        for (int output = 0; output < 3; ++output)
            Fire(*this, output, NewTriggerId());
    }
}

void CInstCamShift::TrackFrame()
{
    // One new id serves the pulls of this step and the three triggers that end it.
    const int id = NewTriggerId();
    const CInputFrame input = GetInputFrame(*this, id, 0);
    if (input.frame) {
        const int minimumSaturation = PullInt(*this, 4, id), minimumValue = PullInt(*this, 5, id);
        const QmVisionApi& api = *GetVisionApi();
        const QmImage image = ImageOf(*input.frame);
        QmVisionError error{};
        if (m_tracking) {
            QmTrackedBox box{};
            if (api.track(m_tracker.Get(), &image, minimumSaturation, minimumValue, &box, &error)) {
                m_angle = box.angle;
                // The module gives a centre while RectF takes a corner: centre 100 with width 40
                // starts at 80.
                m_box = RectF(box.centreX - box.width / 2, box.centreY - box.height / 2, box.width, box.height);
            } else {
                ReportVisionError(*this, error);
            }
        } else if (const RectF* region = GetInput(1) ? GetInput(1)->GetArea(id) : nullptr) {
            if (!m_tracker)
                m_tracker = CVisionHandle(api.createTracker(), api.destroyTracker);
            const QmRect rect{static_cast<int>(region->X), static_cast<int>(region->Y), static_cast<int>(region->Width),
                              static_cast<int>(region->Height)};
            // Kept with its fractions for the first box; the module gets the rectangle cut to
            // whole pixels, so 10.7 becomes 10.
            const RectF start = *region;
            if (m_tracker
                && api.startTracking(m_tracker.Get(), &image, minimumSaturation, minimumValue, &rect, &error)) {
                m_startRegion = start;
                m_angle = 0.0f;
                m_tracking = true;
                m_box = m_startRegion;
            } else {
                ReportVisionError(*this, error);
            }
        }
    }
    for (int output = 0; output < 3; ++output)
        Fire(*this, output, id);
}

REGISTER_COMPONENT_CLASS(CInstCamShift, CreateComponentOf<CInstCamShift>);
