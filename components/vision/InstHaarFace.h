#pragma once

// Type 596: objects found by a Haar cascade (a cascade file named on in 1,
// read at the first trigger that loads it). In 2 the least object size in
// pixels, in 3 Canny pruning with rough search, in 4 the biggest object only
// (in 5 is read and has no effect). Out 0 the first object's rectangle
// (null without one), out 1 the number found. No frame output.

#include "components/vision/InstOpenCVBase.h"
#include "components/vision/VisionModule.h"
#include "platform/Geometry.h"

class CInstHaarFace : public CInstOpenCVBase {
public:
    static constexpr short kTypeId = 596;
    using CInstOpenCVBase::CInstOpenCVBase;
    CString GetName() override { return "Haar Face"; }
    CString GetDescription() override { return "Finds faces or other objects with a Haar cascade"; }
    int R2L_GetInt(int id, short index) override;
    RectF* R2L_GetArea(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

    // The detector's flags: Canny pruning (1) with rough search (8), and
    // the biggest object only (4).
    static int FlagsOf(bool prune, bool biggest) { return (prune ? 1 + 8 : 0) + (biggest ? 4 : 0); }

private:
    RectF m_rect;
    int m_count = 0;
    CVisionHandle m_cascade;
    CString m_failedPath; // the last path that held no cascade, reported once
};
