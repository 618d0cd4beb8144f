/*
 * Provides constexpr value types for points, sizes and rectangles in two families that do not
 * convert into each other. The C-prefixed classes derive from the plain structs without adding
 * data, so they pass wherever a plain reference is taken, and converting constructors bring plain
 * values back. CRect stores four edges and derives its size, while RectF stores an origin and a
 * size and derives its right and bottom edges. Rectangles may be empty or inverted: no constructor
 * sorts or clamps, so callers test for emptiness or normalise where it matters.
 */
#pragma once

// Integer rectangles, points and sizes with the window layer's conventions
// (right and bottom are exclusive), and the float geometry of the drawing
// layer (x, y, width, height).

#include "platform/WinTypes.h"

struct POINT {
    LONG x;
    LONG y;
};

struct SIZE {
    LONG cx;
    LONG cy;
};

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

class CPoint : public POINT {
public:
    constexpr CPoint() : POINT{0, 0} {}
    constexpr CPoint(LONG initX, LONG initY) : POINT{initX, initY} {}
    // Left implicit so that a plain POINT can be used where a CPoint is expected; CSize and CRect
    // do the same for their bases.
    constexpr CPoint(const POINT& point) : POINT(point) {}

    constexpr void Offset(LONG dx, LONG dy)
    {
        x += dx;
        y += dy;
    }
    constexpr void Offset(const POINT& by) { Offset(by.x, by.y); }

    constexpr CPoint operator+(const SIZE& by) const { return {x + by.cx, y + by.cy}; }
    constexpr CPoint operator-(const SIZE& by) const { return {x - by.cx, y - by.cy}; }
    constexpr bool operator==(const POINT& other) const { return x == other.x && y == other.y; }
};

class CSize : public SIZE {
public:
    constexpr CSize() : SIZE{0, 0} {}
    constexpr CSize(LONG initCx, LONG initCy) : SIZE{initCx, initCy} {}
    constexpr CSize(const SIZE& size) : SIZE(size) {}

    constexpr bool operator==(const SIZE& other) const { return cx == other.cx && cy == other.cy; }
};

class CRect : public RECT {
public:
    constexpr CRect() : RECT{0, 0, 0, 0} {}
    constexpr CRect(LONG l, LONG t, LONG r, LONG b) : RECT{l, t, r, b} {}
    constexpr CRect(const RECT& rect) : RECT(rect) {}
    // Because the far edges are exclusive, adding the size gives them directly: point (10, 20)
    // with size (30, 40) yields the edges 10, 20, 40, 60.
    constexpr CRect(const POINT& topLeft, const SIZE& size)
        : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy}
    {}
    // The two corners are taken as they come; if bottomRight lies left of or above topLeft, the
    // result is inverted until NormalizeRect is called.
    constexpr CRect(const POINT& topLeft, const POINT& bottomRight)
        : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y}
    {}

    constexpr LONG Width() const { return right - left; }
    constexpr LONG Height() const { return bottom - top; }
    constexpr CSize Size() const { return {Width(), Height()}; }
    constexpr CPoint TopLeft() const { return {left, top}; }
    constexpr CPoint BottomRight() const { return {right, bottom}; }
    // Integer division drops the fraction towards zero, so edges 0 and 5 give 2, while -5 and 0
    // give -2. The sum of opposite edges must fit in a LONG.
    constexpr CPoint CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }

    // Empty: no area (width or height not positive). Null: all four zero.
    constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
    // A null rectangle is also empty, but not the reverse: edges 5, 5, 5, 5 are empty and not
    // null.
    constexpr bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // The right and bottom edges lie outside the rectangle.
    constexpr bool PtInRect(const POINT& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }

    constexpr void SetRect(LONG l, LONG t, LONG r, LONG b) { *this = CRect(l, t, r, b); }
    constexpr void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    // Opposite edges move by the same amount, which keeps Width and Height unchanged.
    constexpr void OffsetRect(LONG dx, LONG dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    constexpr void OffsetRect(const POINT& by) { OffsetRect(by.x, by.y); }
    constexpr void InflateRect(LONG dx, LONG dy) { InflateRect(dx, dy, dx, dy); }
    // Each argument pushes its own edge outwards, so the two-argument form grows the width by
    // twice dx: 10, 10, 20, 20 inflated by (2, 3) becomes 8, 7, 22, 23.
    constexpr void InflateRect(LONG l, LONG t, LONG r, LONG b)
    {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    // Nothing stops the edges from crossing: left 10 and right 20 deflated by 6 become 16 and 14,
    // which IsRectEmpty reports as empty.
    constexpr void DeflateRect(LONG dx, LONG dy) { InflateRect(-dx, -dy); }
    constexpr void DeflateRect(LONG l, LONG t, LONG r, LONG b) { InflateRect(-l, -t, -r, -b); }
    // Swaps the edges so that left <= right and top <= bottom.
    constexpr void NormalizeRect()
    {
        // Width and height are handled independently, as one pair may be inverted while the other
        // is in order. Until sorted, an inverted rectangle counts as empty and PtInRect accepts no
        // point.
        if (left > right) {
            LONG t = left;
            left = right;
            right = t;
        }
        if (top > bottom) {
            LONG t = top;
            top = bottom;
            bottom = t;
        }
    }

    // The common area of a and b; when they do not overlap the result is the
    // null rectangle and the answer false.
    constexpr bool IntersectRect(const RECT& a, const RECT& b)
    {
        // Takes the inner edge on each side, in a local so that a or b may be this very rectangle.
        // 0, 0, 10, 10 with 5, 5, 20, 20 gives 5, 5, 10, 10.
        CRect r(a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top, a.right < b.right ? a.right : b.right,
                a.bottom < b.bottom ? a.bottom : b.bottom);
        // Disjoint inputs leave crossed edges here and merely touching ones leave equal edges;
        // both are reset to zeros, so a caller never sees a half-computed area.
        if (r.IsRectEmpty())
            r.SetRectEmpty();
        *this = r;
        return !r.IsRectEmpty();
    }
    // The smallest rectangle holding a and b, where an empty one counts for
    // nothing; false (and the null rectangle) when both are empty.
    constexpr bool UnionRect(const RECT& a, const RECT& b)
    {
        // Working on copies lets a or b alias this rectangle, and lets an empty input be replaced
        // by the other one so that its edges cannot stretch the result.
        CRect ra(a), rb(b);
        if (ra.IsRectEmpty())
            ra = rb;
        else if (rb.IsRectEmpty())
            rb = ra;
        // After the substitution ra is empty only if both inputs were.
        if (ra.IsRectEmpty()) {
            SetRectEmpty();
            return false;
        }
        SetRect(ra.left < rb.left ? ra.left : rb.left, ra.top < rb.top ? ra.top : rb.top,
                ra.right > rb.right ? ra.right : rb.right, ra.bottom > rb.bottom ? ra.bottom : rb.bottom);
        return true;
    }

    // Compares edges, not areas: two empty rectangles at different positions are unequal.
    constexpr bool operator==(const RECT& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

namespace Gdiplus {

using REAL = float;

struct PointF {
    REAL X = 0;
    REAL Y = 0;

    constexpr PointF() = default;
    constexpr PointF(REAL x, REAL y) : X(x), Y(y) {}

    constexpr PointF operator+(const PointF& o) const { return {X + o.X, Y + o.Y}; }
    constexpr PointF operator-(const PointF& o) const { return {X - o.X, Y - o.Y}; }
    // Exact comparison without a tolerance, so values that differ only by rounding are unequal.
    // The other Equals methods on float types work the same way.
    constexpr bool Equals(const PointF& o) const { return X == o.X && Y == o.Y; }
};

struct SizeF {
    REAL Width = 0;
    REAL Height = 0;

    constexpr SizeF() = default;
    constexpr SizeF(REAL width, REAL height) : Width(width), Height(height) {}

    constexpr SizeF operator+(const SizeF& o) const { return {Width + o.Width, Height + o.Height}; }
    constexpr SizeF operator-(const SizeF& o) const { return {Width - o.Width, Height - o.Height}; }
    constexpr bool Equals(const SizeF& o) const { return Width == o.Width && Height == o.Height; }
};

// The integer rectangle of the drawing layer (x, y, width, height).
struct Rect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;

    constexpr Rect() = default;
    constexpr Rect(int x, int y, int width, int height) : X(x), Y(y), Width(width), Height(height) {}

    constexpr bool Equals(const Rect& o) const
    {
        return X == o.X && Y == o.Y && Width == o.Width && Height == o.Height;
    }
};

struct RectF {
    REAL X = 0;
    REAL Y = 0;
    REAL Width = 0;
    REAL Height = 0;

    constexpr RectF() = default;
    constexpr RectF(REAL x, REAL y, REAL width, REAL height) : X(x), Y(y), Width(width), Height(height) {}
    constexpr RectF(const PointF& location, const SizeF& size)
        : X(location.X), Y(location.Y), Width(size.Width), Height(size.Height)
    {}

    constexpr REAL GetLeft() const { return X; }
    constexpr REAL GetTop() const { return Y; }
    // Derived on each call, so the right edge follows any change to X or Width and is subject to
    // float rounding.
    constexpr REAL GetRight() const { return X + Width; }
    constexpr REAL GetBottom() const { return Y + Height; }
    // The out pointer is written without a null check, here and in GetSize and GetBounds, so it
    // must point to a live object.
    constexpr void GetLocation(PointF* point) const { *point = {X, Y}; }
    constexpr void GetSize(SizeF* size) const { *size = {Width, Height}; }
    constexpr void GetBounds(RectF* rect) const { *rect = *this; }

    // No area: a width or height of zero or less (up to float rounding).
    constexpr bool IsEmptyArea() const { return Width <= kEpsilon || Height <= kEpsilon; }
    constexpr bool Equals(const RectF& o) const
    {
        return X == o.X && Y == o.Y && Width == o.Width && Height == o.Height;
    }
    // The right and bottom edges lie outside the rectangle.
    constexpr bool Contains(REAL x, REAL y) const { return x >= X && x < X + Width && y >= Y && y < Y + Height; }
    constexpr bool Contains(const PointF& p) const { return Contains(p.X, p.Y); }
    constexpr bool Contains(const RectF& r) const
    {
        // Shared edges are allowed because both far edges are exclusive; a rectangle therefore
        // contains itself.
        return r.X >= X && r.GetRight() <= GetRight() && r.Y >= Y && r.GetBottom() <= GetBottom();
    }
    constexpr bool IntersectsWith(const RectF& r) const
    {
        // The strict comparisons mean that rectangles which only touch do not intersect. Emptiness
        // is not tested: a zero-width r strictly inside still answers true, although Intersect
        // would answer false for it.
        return GetLeft() < r.GetRight() && GetTop() < r.GetBottom() && GetRight() > r.GetLeft()
               && GetBottom() > r.GetTop();
    }

    constexpr void Offset(REAL dx, REAL dy)
    {
        X += dx;
        Y += dy;
    }
    constexpr void Offset(const PointF& by) { Offset(by.X, by.Y); }
    constexpr void Inflate(REAL dx, REAL dy)
    {
        X -= dx;
        Y -= dy;
        // The origin moved out by dx, so the width needs twice that for the right edge to move out
        // by dx as well: X 10, Width 20 inflated by 2 becomes X 8, Width 24. Negative amounts
        // shrink and may leave a negative size.
        Width += 2 * dx;
        Height += 2 * dy;
    }
    constexpr void Inflate(const PointF& by) { Inflate(by.X, by.Y); }

    // Edge-wise intersection and union; both answer whether the result has
    // an area. Union does not skip empty inputs: the drawing helpers do that.
    static constexpr bool Intersect(RectF& c, const RectF& a, const RectF& b)
    {
        // Without an overlap c is not zeroed, unlike in CRect::IntersectRect: spans 0 to 10 and 20
        // to 25 give X 20 and Width -10, and the answer false.
        return Span(c, Max(a.GetLeft(), b.GetLeft()), Max(a.GetTop(), b.GetTop()), Min(a.GetRight(), b.GetRight()),
                    Min(a.GetBottom(), b.GetBottom()));
    }
    // Passing this object as both output and input works because all four edges are computed
    // before Span assigns c.
    constexpr bool Intersect(const RectF& r) { return Intersect(*this, *this, r); }
    static constexpr bool Union(RectF& c, const RectF& a, const RectF& b)
    {
        // A default RectF united with one at (50, 50) of size 10 x 10 gives 0, 0, 60, 60, since
        // the empty input still contributes its origin.
        return Span(c, Min(a.GetLeft(), b.GetLeft()), Min(a.GetTop(), b.GetTop()), Max(a.GetRight(), b.GetRight()),
                    Max(a.GetBottom(), b.GetBottom()));
    }

    // An absolute limit on width and height, not scaled to the size of the coordinates.
    static constexpr REAL kEpsilon = 1.192092896e-07f;

private:
    static constexpr REAL Min(REAL a, REAL b) { return a < b ? a : b; }
    static constexpr REAL Max(REAL a, REAL b) { return a > b ? a : b; }
    static constexpr bool Span(RectF& c, REAL l, REAL t, REAL r, REAL b)
    {
        // Turns edges back into origin and size; here b is the bottom edge, not a rectangle.
        c = RectF(l, t, r - l, b - t);
        return !c.IsEmptyArea();
    }
};

} // namespace Gdiplus

// Component code names the float geometry without the namespace.
using Gdiplus::PointF;
using Gdiplus::RectF;
using Gdiplus::SizeF;
