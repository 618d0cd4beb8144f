#pragma once

// The view components that paint nothing themselves but change how the
// views below them are painted during one draw: a clip (428), a rotation
// (107), a scaling (162), a repetition with a changing value (116) and the
// smoothing and text quality (224). Each changes the graphics' state,
// passes the draw on and puts the state back, so views drawn after it from
// the same source are not affected. GUI thread only.

#include "model/InstViewBase.h"

// Inputs: View, Area, Int combine mode (1 union, 2 complement, 3 exclude,
// 4 and above exclusive or, else intersect).
class CInstDrawClip : public CInstViewBase {
public:
    using CInstViewBase::CInstViewBase;
    void L2R_Draw(int id, Gdiplus::Graphics& g, float x, float y, float zoom, short index,
                  const RectF* update) override;
};

// Inputs: View, Float centre x, Float centre y (grid units), Float angle
// (degrees, clockwise on screen). The mouse is turned back the other way.
class CInstDrawRotate : public CInstViewBase {
public:
    using CInstViewBase::CInstViewBase;
    void L2R_Draw(int id, Gdiplus::Graphics& g, float x, float y, float zoom, short index,
                  const RectF* update) override;
    void L2R_MouseEvent(int id, CViewMouseEvent& event, short index) override;
    CHitRecord* L2R_GetMousePositionInfo(int id, const PointF& point, short index) override;
    void R2L_RedrawArea(int id, const RectF& area, short index) override;

private:
    struct Turn {
        float cx, cy, angle;
    };
    Turn Read();
    // The point turned by the angle about the centre.
    static PointF Turned(const PointF& p, const Turn& turn, float angle);
};

// Inputs: View, Float x factor, Float y factor. The drawing scales about
// the graphics' device origin, the mouse about the view's origin; with a
// factor of 0 nothing below is drawn or reached by the mouse.
class CInstDrawScale : public CInstViewBase {
public:
    using CInstViewBase::CInstViewBase;
    void L2R_Draw(int id, Gdiplus::Graphics& g, float x, float y, float zoom, short index,
                  const RectF* update) override;
    void L2R_MouseEvent(int id, CViewMouseEvent& event, short index) override;
    CHitRecord* L2R_GetMousePositionInfo(int id, const PointF& point, short index) override;
    // Redraws of a part of the view from below are dropped.
    void R2L_RedrawArea(int /*id*/, const RectF& /*area*/, short /*index*/) override {}

private:
    bool Read(float& sx, float& sy);
};

// Inputs: View, Float start, Float step, Float end; output 1 the current
// value. Draws the views below once per value from start while the value
// is below end, at most 1,001 times; each pass first triggers output 1.
class CInstDrawLoop : public CInstViewBase {
public:
    static constexpr int kMostPasses = 1001;

    using CInstViewBase::CInstViewBase;
    void L2R_Draw(int id, Gdiplus::Graphics& g, float x, float y, float zoom, short index,
                  const RectF* update) override;
    float R2L_GetFloat(int id, short index) override;

private:
    float m_value = 0.0f; // the value of the last pass
};

// Inputs: View, Boolean smooth, Boolean ClearType (the opposite of smooth
// while unlinked).
class CInstSmooth : public CInstViewBase {
public:
    using CInstViewBase::CInstViewBase;
    void L2R_Draw(int id, Gdiplus::Graphics& g, float x, float y, float zoom, short index,
                  const RectF* update) override;
};
