#pragma once

// CLinkRef: the editor's handle to one link, the twin of CModuleRef for
// wires. The window and the editing model hit-test links and their bend
// points through it, add, move and remove bend points, place hover marks on
// a link and read its ends; the undo actions keep and restore a link's bend
// points through it. It holds a borrowed link pointer and owns nothing; two
// handles are equal when they name the same link. Every operation is safe
// on an empty handle and then answers the neutral value.
//
// A link's path points are its source connector's position, its bend
// points in order and its target connector's position, in grid units. Its
// curve is the cardinal spline through them with the link's tension (0 for
// a straight link, else the "Link Curvature" preference). Points given to
// the geometry operations are view pixels at the zoom (grid units times it).
//
// Threads: the GUI thread.

#include "model/ModuleRef.h"
#include "platform/Geometry.h"

#include <vector>

class CLink;

class CLinkRef {
public:
    CLinkRef() = default;
    explicit CLinkRef(CLink* link) : m_link(link) {}
    bool operator==(const CLinkRef& other) const { return m_link == other.m_link; }
    CLink* GetLink() const { return m_link; }
    bool IsEmpty() const { return m_link == nullptr; }

    // ---- Ends and attributes --------------------------------------------------------
    CModuleRef GetSource() const;
    CModuleRef GetTarget() const;
    void GetEnds(CModuleRef& source, CModuleRef& target) const;
    int GetSourceType() const;
    int GetTargetType() const;
    PointF GetSourcePos() const;
    PointF GetTargetPos() const;
    // The source component's input count plus the output's index.
    int GetOutputPinNumber() const;
    int GetInputIndex() const;
    // The link's place among its connector's links; -1 for an empty handle.
    int GetOutputOrder() const;
    int GetInputOrder() const;
    DWORD GetColour(float intensity) const;
    bool IsStraight() const;
    void ToggleStraight() const;
    // Marked by the feedback guard.
    bool IsLoopMarked() const;
    float GetTension() const;

    // ---- Bend points ------------------------------------------------------------------
    bool HasBendPoints() const;
    void GetPathPoints(std::vector<PointF>& points) const;
    void AppendBendPoints(std::vector<PointF>& points) const;
    std::vector<PointF> GetBendPoints(float zoom) const;
    // An empty list removes the bend points; each point is divided by the
    // zoom and rounded.
    void SetBendPoints(const std::vector<PointF>& points, float zoom) const;
    // By whole grid units (truncated toward zero).
    void OffsetBendPoints(float dx, float dy) const;
    // Each coordinate kept within 0 .. 32767 grid units.
    void MoveBendPoint(int index, const PointF& point, float zoom) const;
    // A new bend point in the segment under the point, the segment's index
    // returned (-1: none there). A first bend point made with Shift and
    // Ctrl held makes the link straight.
    int AddBendPoint(const PointF& point, float zoom) const;
    // Removing the last bend point removes the list.
    void RemoveBendPoint(int index) const;
    // The first bend point within radius of the point (its scaled place in
    // pos), -1 for none.
    int HitTestBendPoint(const PointF& point, float radius, float zoom, PointF& pos) const;

    // ---- Geometry ---------------------------------------------------------------------
    // The point lies on the curve as the hit pen (0.3 zoom + 4 pixels) draws it.
    bool HitTest(const PointF& point, float zoom) const;
    int FindSegmentAt(const PointF& point, float zoom) const;
    RectF GetViewRect(float zoom) const;
    // The distance from the point to the link, the link's nearest point and
    // the unit normal there; 1.0e38 for an empty handle.
    float FindNearestPoint(const PointF& point, float zoom, PointF& nearest, PointF& normal) const;

private:
    std::vector<PointF> ScaledPathPoints(float zoom) const;

    CLink* m_link = nullptr; // borrowed
};
