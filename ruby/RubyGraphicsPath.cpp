// The Ruby class GraphicsPath: figures built from lines, curves and shapes
// in the caller's drawing units, drawn and filled by views and hit-tested.
// Hit tests and widening work at 8 pixels per unit, as views draw.

#include "platform/Gdiplus.h"
#include "ruby/RubyConvert.h"
#include "ruby/RubyCopyScope.h"
#include "ruby/RubyDrawingClasses.h"

#include <vector>

using namespace qmruby;

namespace {

using Gdiplus::INT;
using Gdiplus::REAL;

// A power of two: 8 and its reciprocal 0.125 are both exact in float, so WidenPath scales up and
// back without a rounded factor.
constexpr float kPixelsPerUnit = 8;

// rb_raise jumps out without running C++ destructors, so the methods call this before they build
// vectors, clones or pens.
Gdiplus::GraphicsPath& PathOfSelf(VALUE self)
{
    auto* path = DrawingObjectOf<Gdiplus::GraphicsPath>(self);
    if (!path)
        rb_raise(rb_eTypeError, "wrong argument type (no path)");
    return *path;
}

// The elements of an Array that are points, in order; others are skipped.
std::vector<PointF> PointsOf(VALUE value)
{
    std::vector<PointF> points;
    if (!RB_TYPE_P(value, T_ARRAY))
        return points;
    // The length is read again on each pass, so the index stays in range even if the array shrinks
    // meanwhile.
    for (long i = 0; i < RARRAY_LEN(value); ++i)
        if (PointF point; RubyToPoint(point, RARRAY_AREF(value, i), 1))
            points.push_back(point);
    return points;
}

// Winding mode keeps overlaps filled: two overlapping rectangles fill as one area, where alternate
// mode would leave a hole.
VALUE NewPath(VALUE klass)
{
    return WrapDrawing(klass, std::make_unique<Gdiplus::GraphicsPath>(Gdiplus::FillModeWinding));
}

// Taking the member as a template argument gives each shape its own plain function, which Ruby can
// register. A rectangle that does not convert leaves the path as it was.
template <Gdiplus::Status (Gdiplus::GraphicsPath::*Add)(const RectF&)>
VALUE AddRectShape(VALUE self, VALUE rectangle)
{
    Gdiplus::GraphicsPath& path = PathOfSelf(self);
    if (RectF rect; RubyToRect(rect, rectangle, 1))
        (path.*Add)(rect);
    return Qnil;
}

// Angles are in degrees, clockwise from the x axis: start 0 with sweep 90 runs from the right side
// of the ellipse to its bottom.
template <Gdiplus::Status (Gdiplus::GraphicsPath::*Add)(const RectF&, REAL, REAL)>
VALUE AddArcShape(VALUE self, VALUE rectangle, VALUE start, VALUE sweep)
{
    Gdiplus::GraphicsPath& path = PathOfSelf(self);
    if (RectF rect; RubyToRect(rect, rectangle, 1))
        (path.*Add)(rect, RubyToFloatScaled(start, 1), RubyToFloatScaled(sweep, 1));
    return Qnil;
}

// GDI+ overloads AddArc; the declared type picks the version taking a RectF and two angles.
constexpr Gdiplus::Status (Gdiplus::GraphicsPath::*kAddArc)(const RectF&, REAL, REAL) = &Gdiplus::GraphicsPath::AddArc;

VALUE AddArc(VALUE self, VALUE rectangle, VALUE start, VALUE sweep)
{
    return AddArcShape<kAddArc>(self, rectangle, start, sweep);
}

// Both points must convert before anything is added. In an open figure GDI+ first joins the
// previous end point to the new line.
VALUE AddLine(VALUE self, VALUE from, VALUE to)
{
    Gdiplus::GraphicsPath& path = PathOfSelf(self);
    PointF a, b;
    if (RubyToPoint(a, from, 1) && RubyToPoint(b, to, 1))
        path.AddLine(a, b);
    return Qnil;
}

// The argument count picks the form: points; points and tension; or points, offset, segment count
// and tension. With five points, offset 1 and 2 segments the curve runs from point 1 to point 3,
// counted from 0. Arguments after the fourth are ignored.
VALUE AddCurve(int argc, VALUE* argv, VALUE self)
{
    rb_check_arity(argc, 1, UNLIMITED_ARGUMENTS);
    Gdiplus::GraphicsPath& path = PathOfSelf(self);
    const std::vector<PointF> points = PointsOf(argv[0]);
    const INT count = static_cast<INT>(points.size());
    // Three arguments lack the tension: without this test the last branch would read argv[3] past
    // the end.
    if (count == 0 || argc == 3)
        return Qnil;
    if (argc == 1)
        path.AddCurve(points.data(), count);
    else if (argc == 2)
        path.AddCurve(points.data(), count, RubyToFloatScaled(argv[1], 1));
    else
        path.AddCurve(points.data(), count, RubyToInt(argv[1]), RubyToInt(argv[2]), RubyToFloatScaled(argv[3], 1));
    return Qnil;
}

// The tension defaults to 0.5, as in GDI+.
VALUE AddClosedCurve(int argc, VALUE* argv, VALUE self)
{
    rb_check_arity(argc, 1, UNLIMITED_ARGUMENTS);
    Gdiplus::GraphicsPath& path = PathOfSelf(self);
    const std::vector<PointF> points = PointsOf(argv[0]);
    if (!points.empty())
        path.AddClosedCurve(points.data(), static_cast<INT>(points.size()),
                            argc >= 2 ? RubyToFloatScaled(argv[1], 1) : 0.5f);
    return Qnil;
}

// AddBeziers needs 3n + 1 points, such as 7 for two joined segments, so an element skipped by
// PointsOf shifts the roles of those after it.
template <Gdiplus::Status (Gdiplus::GraphicsPath::*Add)(const PointF*, INT)>
VALUE AddPoints(VALUE self, VALUE array)
{
    Gdiplus::GraphicsPath& path = PathOfSelf(self);
    const std::vector<PointF> points = PointsOf(array);
    if (!points.empty())
        (path.*Add)(points.data(), static_cast<INT>(points.size()));
    return Qnil;
}

// Only a literal true connects the figures; other truthy values, such as 1, count as false.
VALUE AddPath(VALUE self, VALUE other, VALUE connect)
{
    Gdiplus::GraphicsPath& path = PathOfSelf(self);
    if (const Gdiplus::GraphicsPath* added = PathOf(other))
        path.AddPath(added, connect == Qtrue);
    return Qnil;
}

VALUE ClosePathFigure(VALUE self)
{
    PathOfSelf(self).CloseFigure();
    return Qnil;
}

// Replaces curves by line segments in place. Flatness is in drawing units, so 0.25 here allows a
// deviation of 2 pixels at 8 per unit.
VALUE FlattenPath(VALUE self, VALUE flatness)
{
    PathOfSelf(self).Flatten(nullptr, RubyToFloatScaled(flatness, 1));
    return Qnil;
}

// With scale 8 the point (2, 3) becomes (16, 24). A GDI+ Matrix cannot be copied, so the return
// statement has to construct the result directly.
Gdiplus::Matrix ScaleMatrix(float scale)
{
    return Gdiplus::Matrix(scale, 0, 0, scale, 0, 0);
}

// The check of a receiver, on an optional view argument.
void CheckDataArgument(VALUE value)
{
    Check_Type(value, T_DATA);
}

// Replaces the path by the outline the pen would draw. The optional second argument is only
// type-checked; it does not affect the scale.
VALUE WidenPath(int argc, VALUE* argv, VALUE self)
{
    rb_check_arity(argc, 0, 2);
    Gdiplus::GraphicsPath& path = PathOfSelf(self);
    if (argc == 0)
        return Qnil;
    // Check_Type may raise, so it comes before the first Transform; a later raise would leave the
    // path eight times too large.
    if (argc == 2)
        CheckDataArgument(argv[1]);
    const Gdiplus::Matrix up = ScaleMatrix(kPixelsPerUnit), down = ScaleMatrix(1 / kPixelsPerUnit);
    path.Transform(&up);
    // The flatness of 0.25 is in pixels here, or 1/32 of a drawing unit. Without a pen the path is
    // merely scaled up and back.
    if (const CRubyBrushPen converted(argv[0], kPixelsPerUnit); converted.Pen())
        path.Widen(converted.Pen(), nullptr, 0.25f);
    path.Transform(&down);
    return Qnil;
}

// Point and path are tested at the same scale: [2, 3] is looked up at (16, 24). The second
// argument is accepted but not read.
VALUE IsVisible(int argc, VALUE* argv, VALUE self)
{
    rb_check_arity(argc, 0, 2);
    const Gdiplus::GraphicsPath& path = PathOfSelf(self);
    PointF point;
    if (argc == 0 || !RubyToPoint(point, argv[0], kPixelsPerUnit))
        return Qfalse;
    // The receiver must keep its drawing units, so a clone is scaled; Clone returns a new object
    // that the caller has to delete.
    std::unique_ptr<Gdiplus::GraphicsPath> copy(path.Clone());
    const Gdiplus::Matrix up = ScaleMatrix(kPixelsPerUnit);
    copy->Transform(&up);
    return copy->IsVisible(point) ? Qtrue : Qfalse;
}

// Point, pen and path share one scale, so the pen meets the outline at pixel size. Fewer than two
// arguments give false, and a third is not read.
VALUE IsOutlineVisible(int argc, VALUE* argv, VALUE self)
{
    rb_check_arity(argc, 0, 3);
    const Gdiplus::GraphicsPath& path = PathOfSelf(self);
    if (argc < 2)
        return Qfalse;
    const float scale = kPixelsPerUnit;
    PointF point;
    const CRubyBrushPen converted(argv[1], scale);
    if (!RubyToPoint(point, argv[0], scale) || !converted.Pen())
        return Qfalse;
    std::unique_ptr<Gdiplus::GraphicsPath> copy(path.Clone());
    const Gdiplus::Matrix up = ScaleMatrix(scale);
    copy->Transform(&up);
    return copy->IsOutlineVisible(point, converted.Pen()) ? Qtrue : Qfalse;
}

// Returns [x, y] pairs without the GDI+ point types, so curves show up as Bezier control points
// and figure starts are not marked.
VALUE GetPathData(VALUE self)
{
    const Gdiplus::GraphicsPath& path = PathOfSelf(self);
    const VALUE array = rb_ary_new_capa(path.GetPointCount());
    for (const PointF& p : path.Points())
        rb_ary_push(array, rb_ary_new_from_args(2, rb_float_new(p.X), rb_float_new(p.Y)));
    return array;
}

// Returns [x, y, width, height] in drawing units. No pen is passed, so line width does not count.
VALUE GetBounds(VALUE self)
{
    RectF bounds;
    PathOfSelf(self).GetBounds(&bounds);
    return rb_ary_new_from_args(4, rb_float_new(bounds.X), rb_float_new(bounds.Y), rb_float_new(bounds.Width),
                                rb_float_new(bounds.Height));
}

} // namespace

namespace qmruby {

void DefineGraphicsPathClass(CRubyClassHandles& /*classes*/)
{
    using Gdiplus::GraphicsPath;
    const VALUE path = DefineCopyClass("GraphicsPath", rb_cObject);
    DrawingClassHandle(DrawingClass::GraphicsPath) = path;
    // With no allocator, the singleton "new" below is the way to an instance, and it attaches the
    // native path at once.
    rb_undef_alloc_func(path);
    rb_define_singleton_method(path, "new", NewPath, 0);
    rb_define_method(path, "addRectangle", AddRectShape<&GraphicsPath::AddRectangle>, 1);
    rb_define_method(path, "addEllipse", AddRectShape<&GraphicsPath::AddEllipse>, 1);
    rb_define_method(path, "addLine", AddLine, 2);
    rb_define_method(path, "addArc", AddArc, 3);
    rb_define_method(path, "addPie", AddArcShape<&GraphicsPath::AddPie>, 3);
    // An arity of -1 passes argc and argv, so these functions check the count themselves; for
    // fixed arities Ruby does it.
    rb_define_method(path, "addCurve", AddCurve, -1);
    rb_define_method(path, "addClosedCurve", AddClosedCurve, -1);
    rb_define_method(path, "addBeziers", AddPoints<&GraphicsPath::AddBeziers>, 1);
    rb_define_method(path, "addPolygon", AddPoints<&GraphicsPath::AddPolygon>, 1);
    rb_define_method(path, "addLines", AddPoints<&GraphicsPath::AddLines>, 1);
    rb_define_method(path, "addPath", AddPath, 2);
    rb_define_method(path, "closeFigure", ClosePathFigure, 0);
    rb_define_method(path, "flatten", FlattenPath, 1);
    rb_define_method(path, "widen", WidenPath, -1);
    rb_define_method(path, "isVisible", IsVisible, -1);
    rb_define_method(path, "isOutlineVisible", IsOutlineVisible, -1);
    rb_define_method(path, "getPathData", GetPathData, 0);
    rb_define_method(path, "getBounds", GetBounds, 0);
}

} // namespace qmruby
