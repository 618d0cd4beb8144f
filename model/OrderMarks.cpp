// The order ticks at one end of a wire (see OrderMarks.h).

#include "model/OrderMarks.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Gdiplus;

namespace {

// The stretch of the ray from end along direction that lies inside the
// visible bounds widened by margin on every side; empty (enter > leave)
// where the ray misses them.
struct RaySpan {
    float enter = 0.0f;
    float leave = std::numeric_limits<float>::infinity();
};
RaySpan VisibleSpan(const RectF& visible, const PointF& end, const PointF& direction, float margin)
{
    const float from[2] = {end.X, end.Y}, along[2] = {direction.X, direction.Y};
    const float low[2] = {visible.X - margin, visible.Y - margin};
    const float high[2] = {visible.X + visible.Width + margin, visible.Y + visible.Height + margin};
    RaySpan span;
    for (int axis = 0; axis < 2; ++axis) {
        if (along[axis] != 0.0f) {
            const float a = (low[axis] - from[axis]) / along[axis], b = (high[axis] - from[axis]) / along[axis];
            span.enter = std::max(span.enter, std::min(a, b));
            span.leave = std::min(span.leave, std::max(a, b));
        } else if (from[axis] < low[axis] || from[axis] > high[axis]) {
            return {1.0f, 0.0f};
        }
    }
    return span;
}

} // namespace

void DrawOrderMarks(Graphics& g, const Pen& pen, const PointF& end, const PointF& direction, int count, float zoom,
                    float start)
{
    if (count <= 0 || (direction.X == 0.0f && direction.Y == 0.0f))
        return;
    RectF visible;
    g.GetVisibleClipBounds(&visible);
    // Half the pen's width to the side of a tick, and a pixel of antialiasing.
    const RaySpan span = VisibleSpan(visible, end, direction, pen.GetWidth() / 2 + 1.0f);
    if (!(span.enter <= span.leave))
        return;
    const float step = zoom / 10.0f + zoom / 3.0f;
    const float length = std::fabs(zoom / 3.0f - 1.0f);
    // A tick of no length draws nothing with the flat-capped pen.
    if (length == 0.0f || step <= 0.0f)
        return;
    // The first tick that may reach the span, a tick early so that rounding
    // cannot skip one; the tests below decide for each tick as they stand.
    const double before = (static_cast<double>(span.enter) - length - 1.0 - start) / step - 1.0;
    int j = before > 0 ? static_cast<int>(std::min(before, static_cast<double>(count))) : 0;

    GraphicsPath path;
    bool anyInPath = false;
    // A run of overlapping ticks along one line, kept open while the next tick overlaps it.
    bool runOpen = false;
    float runLow = 0.0f, runHigh = 0.0f;
    const auto at = [&](float d) { return PointF(end.X + direction.X * d, end.Y + direction.Y * d); };
    const auto closeRun = [&] {
        if (runOpen) {
            path.StartFigure();
            path.AddLine(at(runLow), at(runHigh));
            anyInPath = true;
            runOpen = false;
        }
    };
    for (int drawn = 0; j < count; ++j) {
        const float t = step * static_cast<float>(j) + 1.0f + start;
        const float t2 = t - 1.0f + zoom / 3.0f;
        if (std::min(t, t2) > span.leave)
            break;
        if (std::max(t, t2) < span.enter)
            continue;
        if (drawn < kSeparateTicks) {
            g.DrawLine(&pen, at(t), at(t2));
        } else if (step >= length) {
            path.StartFigure();
            path.AddLine(at(t), at(t2));
            anyInPath = true;
        } else {
            const float low = std::min(t, t2), high = std::max(t, t2);
            if (runOpen && low <= runHigh) {
                runHigh = std::max(runHigh, high);
            } else {
                closeRun();
                runOpen = true;
                runLow = low;
                runHigh = high;
            }
        }
        ++drawn;
    }
    closeRun();
    if (anyInPath)
        g.DrawPath(&pen, &path);
}
