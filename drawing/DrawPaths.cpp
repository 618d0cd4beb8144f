/*
 * Builds rounded rectangles and arrows as closed paths, and paints them and small scroll
 * triangles. The path builders append to a path the caller owns; the drawing functions build a
 * temporary path with them and stroke or fill it. A null path or graphics makes the call do
 * nothing, while pens and brushes are passed on as they are.
 */
#include "drawing/DrawPaths.h"

using namespace Gdiplus;

// Runs clockwise from the left end of the top-left arc. d is the diameter of a corner, so its
// radius is d / 2.
void AddRoundRectPath(GraphicsPath* path, const RectF& rect, float d, bool squareBottomLeft)
{
    if (!path)
        return;
    const float x = rect.X, y = rect.Y, w = rect.Width, h = rect.Height;
    path->AddArc(x, y, d, d, 180, 90);
    // The path itself joins an arc's end to the next piece with a straight line, so the edge stays
    // whole when this line is left out. With w = 15 and d = 10 the join runs from x + 5 to x + 10.
    if (w - 2 * d > 0)
        path->AddLine(x + d, y, x + w - d, y);
    path->AddArc(x + w - d, y, d, d, 270, 90);
    if (h - 2 * d > 0)
        path->AddLine(x + w, y + d, x + w, y + h - d);
    path->AddArc(x + w - d, y + h - d, d, d, 0, 90);
    // Both lines run to the corner point itself, and each has a rounded corner at its other end
    // only, hence one d in the tests instead of two.
    if (squareBottomLeft) {
        if (w - d > 0)
            path->AddLine(x + w - d, y + h, x, y + h);
        if (h - d > 0)
            path->AddLine(x, y + h, x, y + d);
    } else {
        if (w - 2 * d > 0)
            path->AddLine(x + w - d, y + h, x + d, y + h);
        path->AddArc(x, y + h - d, d, d, 90, 90);
        if (h - 2 * d > 0)
            path->AddLine(x, y + h - d, x, y + d);
    }
    // Closing adds the last stretch of the left edge, up to the first arc's start at y + d / 2.
    path->CloseFigure();
}

namespace {

void Outline(Graphics* graphics, const Pen* pen, const RectF& rect, float d, bool square)
{
    if (!graphics)
        return;
    GraphicsPath path(FillModeAlternate);
    AddRoundRectPath(&path, rect, d, square);
    graphics->DrawPath(pen, &path);
}

void Fill(Graphics* graphics, const Brush* brush, const RectF& rect, float d, bool square)
{
    if (!graphics)
        return;
    GraphicsPath path(FillModeAlternate);
    AddRoundRectPath(&path, rect, d, square);
    graphics->FillPath(brush, &path);
}

} // namespace

void DrawRoundRect(Graphics* graphics, const Pen* pen, const RectF& rect, float diameter)
{
    Outline(graphics, pen, rect, diameter, false);
}

void DrawRoundRectSquareCorner(Graphics* graphics, const Pen* pen, const RectF& rect, float diameter)
{
    Outline(graphics, pen, rect, diameter, true);
}

void FillRoundRect(Graphics* graphics, const Brush* brush, const RectF& rect, float diameter)
{
    Fill(graphics, brush, rect, diameter, false);
}

void FillRoundRectSquareCorner(Graphics* graphics, const Brush* brush, const RectF& rect, float diameter)
{
    Fill(graphics, brush, rect, diameter, true);
}

// a is the head's share of the length and b the shaft's share of the breadth. A right arrow in a
// 100 by 40 box at the origin with a = 0.3 and b = 0.5 has its head from x = 70 and its shaft from
// y = 10 to 30.
void AddArrowPath(GraphicsPath* path, const RectF& rect, int direction, float a, float b)
{
    if (!path)
        return;
    const float x = rect.X, y = rect.Y, w = rect.Width, h = rect.Height;
    PointF points[7];
    if (direction == ArrowRight || direction == ArrowLeft) {
        const float xh = x + (1 - a) * w, t1 = y + (1 - b) * h / 2, t2 = y + (1 + b) * h / 2;
        const PointF right[7] = {{x, t1}, {xh, t1}, {xh, y}, {x + w, y + h / 2}, {xh, y + h}, {xh, t2}, {x, t2}};
        std::copy(right, right + 7, points);
    } else {
        // Any direction other than right or left lands here, and is drawn pointing down unless it
        // is ArrowUp.
        const float yh = y + (1 - a) * h, s1 = x + (1 - b) * w / 2, s2 = x + (1 + b) * w / 2;
        const PointF down[7] = {{s1, y}, {s1, yh}, {x, yh}, {x + w / 2, y + h}, {x + w, yh}, {s2, yh}, {s2, y}};
        std::copy(down, down + 7, points);
    }
    // Left and up are right and down turned half way about the centre.
    if (direction == ArrowLeft || direction == ArrowUp)
        for (PointF& p : points)
            p = PointF(2 * x + w - p.X, 2 * y + h - p.Y);
    // Keeps the arrow from being joined to a figure still open in the caller's path.
    path->StartFigure();
    path->AddLines(points, 7);
    path->CloseFigure();
}

void FillArrow(Graphics* graphics, const Brush* brush, const RectF& rect, int direction, float headLength,
               float shaftWidth)
{
    if (!graphics)
        return;
    GraphicsPath path(FillModeAlternate);
    AddArrowPath(&path, rect, direction, headLength, shaftWidth);
    graphics->FillPath(brush, &path);
}

// Sizes scale with zoom: at 16 the side is 10, the margin 8 and the pen 3.2 wide. The two marks'
// boxes overlap in a view lower than 2.25 * zoom.
void DrawScrollMarks(Graphics* graphics, const RectF& view, float zoom, bool linesAbove, bool linesBelow)
{
    if (!graphics)
        return;
    const float side = 0.625f * zoom;
    const float margin = 0.5f * zoom;
    const float left = view.X + view.Width - margin - side;
    SolidBrush grey(Color(255, 128, 128, 128));
    Pen outline(Color(255, 128, 128, 128), 0.2f * zoom);
    outline.SetStartCap(LineCapRound);
    outline.SetEndCap(LineCapRound);
    // Stroking in the fill's own grey rounds the look and widens the triangle by half the pen, 0.1
    // * zoom, on each side.
    auto triangle = [&](PointF a, PointF b, PointF tip) {
        const PointF points[] = {a, b, tip};
        GraphicsPath path;
        path.AddLines(points, 3);
        path.CloseFigure();
        graphics->FillPath(&grey, &path);
        graphics->DrawPath(&outline, &path);
    };
    if (linesBelow) {
        const float top = view.Y + view.Height - side - margin;
        triangle(PointF(left, top), PointF(left + side, top), PointF(left + side / 2.0f, top + side));
    }
    // The base lies below the tip here, so the mark points up.
    if (linesAbove) {
        const float top = view.Y + margin;
        triangle(PointF(left, top + side), PointF(left + side, top + side), PointF(left + side / 2.0f, top));
    }
}
