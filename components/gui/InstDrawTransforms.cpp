/*
 * Wraps the base class's draw, which carries on to the views below, in a temporary change. Clip,
 * rotation and scaling save the clip region or world matrix, alter it, pass the draw on and
 * restore it; smoothing leaves that to a scope object, and the loop repeats the draw with a new
 * value each time. Rotation and scaling also take mouse points back through their transform on the
 * way down, and rotation carries redraw areas forward on the way up. Their settings are pulled
 * again for each call instead of being kept from the last draw.
 */
#include "components/gui/InstDrawTransforms.h"

#include "components/gui/ViewGeometry.h"
#include "drawing/DrawingScopes.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ViewMouseEvent.h"
#include "platform/GdiplusGraphics.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

REGISTER_COMPONENT_CLASS(CInstDrawClip, CreateComponentOf<CInstDrawClip>);
REGISTER_COMPONENT_CLASS(CInstDrawRotate, CreateComponentOf<CInstDrawRotate>);
REGISTER_COMPONENT_CLASS(CInstDrawScale, CreateComponentOf<CInstDrawScale>);
REGISTER_COMPONENT_CLASS(CInstDrawLoop, CreateComponentOf<CInstDrawLoop>);
REGISTER_COMPONENT_CLASS(CInstSmooth, CreateComponentOf<CInstSmooth>);

namespace {

Gdiplus::CombineMode CombineModeOf(int mode)
{
    switch (mode) {
    case 1: return Gdiplus::CombineModeUnion;
    case 2: return Gdiplus::CombineModeComplement;
    case 3: return Gdiplus::CombineModeExclude;
    // Takes both ends of the range: 0 and -3 intersect, 9 gives exclusive or.
    default: return mode >= 4 ? Gdiplus::CombineModeXor : Gdiplus::CombineModeIntersect;
    }
}

} // namespace

// ---- Clip -------------------------------------------------------------------------------------

void CInstDrawClip::L2R_Draw(int id, Gdiplus::Graphics& g, float x, float y, float zoom, short index,
                             const RectF* update)
{
    const RectF* area = GetInput(1)->GetArea(id);
    // Without an area the views below are drawn with the clip they would have had anyway.
    if (!area) {
        CInstViewBase::L2R_Draw(id, g, x, y, zoom, index, update);
        return;
    }
    const RectF device = gui::ToDevice(*area, zoom, x, y);
    if (!gui::IsFinite(device))
        return;
    // The old clip has to be fetched before SetClip changes it. It is put back with Replace, since
    // combining it with the narrowed clip by intersection could not widen that again.
    Gdiplus::Region saved;
    g.GetClip(&saved);
    g.SetClip(device, CombineModeOf(GetInput(2)->GetInt(id)));
    CInstViewBase::L2R_Draw(id, g, x, y, zoom, index, update);
    g.SetClip(&saved, Gdiplus::CombineModeReplace);
}

// ---- Rotate -----------------------------------------------------------------------------------

CInstDrawRotate::Turn CInstDrawRotate::Read()
{
    const int id = NewTriggerId();
    return Turn{GetInput(1)->GetFloat(id), GetInput(2)->GetFloat(id), GetInput(3)->GetFloat(id)};
}

// Positive angles turn clockwise because y grows downwards: about the centre (2, 2), the point (3,
// 2) turned by 90 goes to (2, 3). Callers pass the negative angle to undo a turn. The sums run in
// double and are narrowed only at the end.
PointF CInstDrawRotate::Turned(const PointF& p, const Turn& turn, float angle)
{
    const double radians = angle * std::numbers::pi / 180;
    const double c = std::cos(radians), s = std::sin(radians);
    const double dx = p.X - turn.cx, dy = p.Y - turn.cy;
    return PointF(static_cast<float>(turn.cx + dx * c - dy * s), static_cast<float>(turn.cy + dx * s + dy * c));
}

void CInstDrawRotate::L2R_Draw(int id, Gdiplus::Graphics& g, float x, float y, float zoom, short index,
                               const RectF* update)
{
    const Turn turn = Read();
    Gdiplus::Matrix world;
    // Needed twice: to find the pivot in device space and to restore the graphics after the draw.
    g.GetTransform(&world);
    // The device point of the view's (cx, cy).
    const PointF pivot = world.Apply(PointF(turn.cx * zoom - x, turn.cy * zoom - y));
    // Leaves before the graphics is touched, so there is nothing to restore, and the views below
    // are not drawn.
    if (!std::isfinite(pivot.X) || !std::isfinite(pivot.Y) || !std::isfinite(turn.angle))
        return;
    // Appended steps act after the existing world matrix, in the order written: the pivot moves to
    // the origin, the turn is made there, and the pivot moves back. In another order the drawing
    // would turn about the wrong point.
    g.TranslateTransform(-pivot.X, -pivot.Y, Gdiplus::MatrixOrderAppend);
    g.RotateTransform(turn.angle, Gdiplus::MatrixOrderAppend);
    g.TranslateTransform(pivot.X, pivot.Y, Gdiplus::MatrixOrderAppend);
    CInstViewBase::L2R_Draw(id, g, x, y, zoom, index, update);
    g.SetTransform(&world);
}

void CInstDrawRotate::L2R_MouseEvent(int id, CViewMouseEvent& event, short index)
{
    const Turn turn = Read();
    // The event is shared with the caller, so its point is changed only while the views below
    // handle it and then put back.
    const PointF point = event.m_point;
    event.m_point = Turned(point, turn, -turn.angle);
    CInstViewBase::L2R_MouseEvent(id, event, index);
    event.m_point = point;
}

CHitRecord* CInstDrawRotate::L2R_GetMousePositionInfo(int id, const PointF& point, short index)
{
    const Turn turn = Read();
    return CInstViewBase::L2R_GetMousePositionInfo(id, Turned(point, turn, -turn.angle), index);
}

// The area comes from the unturned views below, so it is turned forward, not back as the mouse is.
// The result is the upright box around the four turned corners: the area (0, 0, 2, 1) turned by 90
// about (0, 0) becomes (-1, 0, 1, 2). At slanted angles the box is larger than the turned area but
// still covers it.
void CInstDrawRotate::R2L_RedrawArea(int id, const RectF& area, short index)
{
    const Turn turn = Read();
    const PointF corners[] = {
        Turned(PointF(area.X, area.Y), turn, turn.angle),
        Turned(PointF(area.X + area.Width, area.Y), turn, turn.angle),
        Turned(PointF(area.X, area.Y + area.Height), turn, turn.angle),
        Turned(PointF(area.X + area.Width, area.Y + area.Height), turn, turn.angle),
    };
    // Starts from a real corner, not from 0, so that an area far from the origin is not stretched
    // to reach it.
    float left = corners[0].X, right = left, top = corners[0].Y, bottom = top;
    for (const PointF& p : corners) {
        left = std::min(left, p.X);
        right = std::max(right, p.X);
        top = std::min(top, p.Y);
        bottom = std::max(bottom, p.Y);
    }
    CInstViewBase::R2L_RedrawArea(id, RectF(left, top, right - left, bottom - top), index);
}

// ---- Scale ------------------------------------------------------------------------------------

bool CInstDrawScale::Read(float& sx, float& sy)
{
    const int id = NewTriggerId();
    sx = GetInput(1)->GetFloat(id);
    sy = GetInput(2)->GetFloat(id);
    // Zero is refused because the mouse methods divide by the factors. Negative factors pass and
    // mirror the drawing.
    return std::isfinite(sx) && std::isfinite(sy) && sx != 0 && sy != 0;
}

void CInstDrawScale::L2R_Draw(int id, Gdiplus::Graphics& g, float x, float y, float zoom, short index,
                              const RectF* update)
{
    float sx, sy;
    if (!Read(sx, sy))
        return;
    Gdiplus::Matrix world;
    g.GetTransform(&world);
    // Appended after the existing world matrix, so finished device positions are scaled: with
    // factors 2 and 1 the point (10, 5) lands on (20, 5).
    g.ScaleTransform(sx, sy, Gdiplus::MatrixOrderAppend);
    CInstViewBase::L2R_Draw(id, g, x, y, zoom, index, update);
    g.SetTransform(&world);
}

void CInstDrawScale::L2R_MouseEvent(int id, CViewMouseEvent& event, short index)
{
    float sx, sy;
    if (!Read(sx, sy))
        return;
    const PointF point = event.m_point;
    // The reverse of the drawing's scaling: with a factor of 2, a mouse at 10 reaches the views
    // below as 5.
    event.m_point = PointF(point.X / sx, point.Y / sy);
    CInstViewBase::L2R_MouseEvent(id, event, index);
    event.m_point = point;
}

CHitRecord* CInstDrawScale::L2R_GetMousePositionInfo(int id, const PointF& point, short index)
{
    float sx, sy;
    if (!Read(sx, sy))
        return nullptr;
    return CInstViewBase::L2R_GetMousePositionInfo(id, PointF(point.X / sx, point.Y / sy), index);
}

// ---- Loop -------------------------------------------------------------------------------------

void CInstDrawLoop::L2R_Draw(int id, Gdiplus::Graphics& g, float x, float y, float zoom, short index,
                             const RectF* update)
{
    // Start, step and end are pulled once before the first pass, so whatever output 1 sets off
    // cannot change them during the loop.
    float value = GetInput(1)->GetFloat(NewTriggerId());
    const float step = GetInput(2)->GetFloat(NewTriggerId());
    const float end = GetInput(3)->GetFloat(NewTriggerId());
    // Start 0, step 1 and end 3 draw with 0, 1 and 2. A negative step from a start below the end
    // never reaches it and stops at the pass limit. A NaN start or end fails the comparison and
    // draws nothing.
    for (int pass = 0; pass < kMostPasses && value < end && step != 0; ++pass) {
        // Stored before the trigger and the draw, because both may lead to a pull through
        // R2L_GetFloat that must see this pass's value.
        m_value = value;
        if (CConnectorOut* out = GetOutput(1))
            out->Trigger(NewTriggerId());
        CInstViewBase::L2R_Draw(id, g, x, y, zoom, index, update);
        value += step;
    }
}

float CInstDrawLoop::R2L_GetFloat(int /*id*/, short /*index*/)
{
    return m_value;
}

// ---- Smooth -----------------------------------------------------------------------------------

void CInstSmooth::L2R_Draw(int id, Gdiplus::Graphics& g, float x, float y, float zoom, short index, const RectF* update)
{
    const bool smooth = GetInput(1)->GetBoolean(id);
    CConnectorIn* clearTypeIn = GetInput(2);
    const bool clearType = clearTypeIn->HasLinks() ? clearTypeIn->GetBoolean(id) : !smooth;
    // Held outside the branches so that the chosen scope lasts until the draw below has returned.
    // Declared inside the if, it would end before the draw began.
    std::optional<CGraphicsQualityScope> quality;
    std::optional<CGraphicsSharpScope> sharp;
    if (smooth)
        quality.emplace(&g, clearType);
    else
        sharp.emplace(&g, clearType);
    CInstViewBase::L2R_Draw(id, g, x, y, zoom, index, update);
}
