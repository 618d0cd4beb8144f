// The Ruby class View: shapes, curves, bitmaps and text drawn with the
// Ruby drawing resources, quality modes, the clip and text measures. Every
// method converts its arguments first and then draws under the surface's
// lock (RubyView.h); wrong kinds of arguments draw nothing and return nil.
// Shapes with coordinates that are not numbers, or that lie beyond what the
// drawing library can place, are not drawn.

#include "ruby/RubyView.h"

#include "platform/Utf16.h"
#include "platform/Gdiplus.h"
#include "ruby/RubyClasses.h"
#include "ruby/RubyConvert.h"
#include "ruby/RubyCopyScope.h"
#include "ruby/RubyDrawingClasses.h"
#include "ruby/RubyHost.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace qmruby;

namespace {

using Gdiplus::INT;
using Gdiplus::REAL;

// Pixels per grid unit at natural size. The factor 0.125 in BitmapDestination is its reciprocal,
// so the two have to change together.
constexpr float kDefaultGridStep = 8.0f;
// The farthest a coordinate may lie from the origin in pixels: well inside
// the drawing library's fixed-point range, with room for pens and turns.
constexpr float kCoordinateLimit = 4194304.0f;

// Set by DefineViewClass and read by NewView, so the class has to be defined before the first view
// is made.
VALUE g_viewClass = Qnil;

// What a Ruby View object owns: a share in the surface and its own copy of the sizes. The sizes
// are copied in NewView, so methods read them without taking the surface's lock.
struct CViewRecord {
    std::shared_ptr<CRubyDrawSurface> surface;
    float gridStep, x, y, width, height;
};

// The interpreter calls this when it collects the View. Its address also serves ViewOf as the mark
// of a View record, so it must not be used for another kind of data object.
void FreeViewRecord(void* data)
{
    delete static_cast<CViewRecord*>(data);
}

// Turns a receiver into its record or raises TypeError. The record belongs to the Ruby object, so
// the reference holds only as long as that object is alive, which the running method call sees to.
CViewRecord& ViewOf(VALUE self)
{
    Check_Type(self, T_DATA);
    // T_DATA alone says only that some native data is wrapped. The free function tells a View
    // record from other wrapped data, and the null test catches a View that was made without a
    // record.
    if (RDATA(self)->dfree != FreeViewRecord || !DATA_PTR(self))
        rb_raise(rb_eTypeError, "wrong argument type (no View)");
    return *static_cast<CViewRecord*>(DATA_PTR(self));
}

// The surface's graphics while it is lent, held under its lock.
class CDrawing {
public:
    // The lock is taken before graphics is read, and the pointer is null while no graphics is
    // lent, so test the object before using it. The mutex is not recursive: a method must not make
    // a second CDrawing for the same surface while one is alive.
    explicit CDrawing(const CViewRecord& view) : m_lock(view.surface->mutex), m_g(view.surface->graphics) {}
    explicit operator bool() const { return m_g != nullptr; }
    Gdiplus::Graphics& operator*() const { return *m_g; }
    Gdiplus::Graphics* operator->() const { return m_g; }

private:
    // Declared before m_g on purpose: members are initialised in the order of their declaration,
    // so the lock is held by the time the graphics pointer is read.
    std::unique_lock<std::mutex> m_lock;
    Gdiplus::Graphics* m_g;
};

bool Placeable(float v)
{
    // The test for finite values refuses NaN and infinity, the limit refuses the rest. 4194304
    // itself still passes, as does -4194304.
    return std::isfinite(v) && std::fabs(v) <= kCoordinateLimit;
}

bool Placeable(const RectF& r)
{
    // Position and size are tested one by one, not the far edge, so X + Width may reach up to
    // twice the limit.
    return Placeable(r.X) && Placeable(r.Y) && Placeable(r.Width) && Placeable(r.Height);
}

bool Placeable(const PointF& p)
{
    return Placeable(p.X) && Placeable(p.Y);
}

bool Placeable(const std::vector<PointF>& points)
{
    // One point out of range refuses the whole list. An empty list passes, so callers test for
    // that case themselves.
    return std::all_of(points.begin(), points.end(), [](const PointF& p) { return Placeable(p); });
}

// Angles need no upper limit as coordinates do, since a large one only means more turns; NaN and
// infinity are what has to be kept out.
bool IsFiniteAngle(float a)
{
    return std::isfinite(a);
}

// A rectangle in pixels, when the value is one that can be drawn.
bool RectAt(RectF& rect, VALUE value, float gridStep)
{
    // On false the rectangle may already have been written to, so callers must not use it unless
    // the result is true.
    return RubyToRect(rect, value, gridStep) && Placeable(rect);
}

bool PointAt(PointF& point, VALUE value, float gridStep)
{
    return RubyToPoint(point, value, gridStep) && Placeable(point);
}

// The elements of an Array that are points, in pixels; others are skipped.
std::vector<PointF> PointsAt(VALUE value, float gridStep)
{
    std::vector<PointF> points;
    if (!RB_TYPE_P(value, T_ARRAY))
        return points;
    points.reserve(static_cast<std::size_t>(RARRAY_LEN(value)));
    // The length is read again on each turn, so an array that became shorter during a conversion
    // is not read past its end. Range is not checked here; PointListOf and CombineClipWith do that
    // on the finished list.
    for (long i = 0; i < RARRAY_LEN(value); ++i)
        if (PointF point; RubyToPoint(point, RARRAY_AREF(value, i), gridStep))
            points.push_back(point);
    return points;
}

VALUE Float(float value)
{
    return rb_float_new(value);
}

// The pen to stroke with, when the drawing library can place its width.
const Gdiplus::Pen* StrokeOf(const CRubyBrushPen& with)
{
    const Gdiplus::Pen* pen = with.Pen();
    // A pen whose width is out of range or NaN counts as no pen at all, so the callers need only
    // one test for both cases.
    return pen && Placeable(pen->GetWidth()) ? pen : nullptr;
}

// Fills with a brush, else strokes with a pen; nothing with neither.
void FillOrStroke(Gdiplus::Graphics& g, const CRubyBrushPen& with, const Gdiplus::GraphicsPath& path)
{
    if (with.Brush())
        g.FillPath(with.Brush(), &path);
    else if (StrokeOf(with))
        g.DrawPath(StrokeOf(with), &path);
}

// ---- Sizes ----------------------------------------------------------------------------------

VALUE GridStep(VALUE self)
{
    // Pixels per grid unit for this view. Divided by defaultGridStep it gives the zoom: 16 / 8 = 2
    // means twice the natural size.
    return Float(ViewOf(self).gridStep);
}

VALUE DefaultGridStep(VALUE /*self*/)
{
    return Float(kDefaultGridStep);
}

VALUE Width(VALUE self)
{
    // Returned as NewView copied it, without a division by the grid step, unlike the measures that
    // MeasureString and GetClip take from the graphics.
    return Float(ViewOf(self).width);
}

VALUE Height(VALUE self)
{
    return Float(ViewOf(self).height);
}

// ---- Shapes ---------------------------------------------------------------------------------

// drawRectangle and drawEllipse: a brush fills the shape, a pen outlines it.
template <Gdiplus::Status (Gdiplus::Graphics::*Fill)(const Gdiplus::Brush*, const RectF&),
          Gdiplus::Status (Gdiplus::Graphics::*Outline)(const Gdiplus::Pen*, const RectF&)>
VALUE DrawRectShape(VALUE self, VALUE with, VALUE rectangle)
{
    const CViewRecord& view = ViewOf(self);
    RectF rect;
    if (!RectAt(rect, rectangle, view.gridStep))
        return Qnil;
    // The brush or pen is converted before the lock is taken. A conversion may raise, and Ruby
    // leaves by a jump that must not pass over a held lock; it also keeps the lock short.
    const CRubyBrushPen converted(with, view.gridStep);
    if (CDrawing g(view); g) {
        if (converted.Brush())
            ((*g).*Fill)(converted.Brush(), rect);
        else if (const Gdiplus::Pen* pen = StrokeOf(converted))
            ((*g).*Outline)(pen, rect);
    }
    return Qnil;
}

VALUE DrawLine(VALUE self, VALUE with, VALUE from, VALUE to)
{
    const CViewRecord& view = ViewOf(self);
    PointF a, b;
    // Both ends have to be placeable; a line with one bad end is dropped, not shortened.
    if (!PointAt(a, from, view.gridStep) || !PointAt(b, to, view.gridStep))
        return Qnil;
    const CRubyBrushPen converted(with, view.gridStep);
    // A line has no inside, so only a pen draws it. With a brush the call does nothing.
    if (CDrawing g(view); g && StrokeOf(converted))
        g->DrawLine(StrokeOf(converted), a, b);
    return Qnil;
}

// The rectangle and angles of drawArc and drawPie, when they can be drawn.
bool ArcAt(RectF& rect, float& from, float& angle, VALUE rectangle, VALUE start, VALUE sweep, float gridStep)
{
    // The scale of 1 keeps the angles free of the zoom. They are degrees, counted clockwise from
    // the x axis, and the sweep is relative to the start: 90 and 180 run from 90 to 270.
    from = RubyToFloatScaled(start, 1);
    angle = RubyToFloatScaled(sweep, 1);
    return RectAt(rect, rectangle, gridStep) && IsFiniteAngle(from) && IsFiniteAngle(angle);
}

VALUE DrawArc(VALUE self, VALUE with, VALUE rectangle, VALUE start, VALUE sweep)
{
    const CViewRecord& view = ViewOf(self);
    RectF rect;
    float from = 0, angle = 0;
    if (!ArcAt(rect, from, angle, rectangle, start, sweep, view.gridStep))
        return Qnil;
    const CRubyBrushPen converted(with, view.gridStep);
    // An arc is an open curve and is only stroked; DrawPie is the one that takes a brush as well.
    if (CDrawing g(view); g && StrokeOf(converted))
        g->DrawArc(StrokeOf(converted), rect, from, angle);
    return Qnil;
}

VALUE DrawPie(VALUE self, VALUE with, VALUE rectangle, VALUE start, VALUE sweep)
{
    const CViewRecord& view = ViewOf(self);
    RectF rect;
    float from = 0, angle = 0;
    if (!ArcAt(rect, from, angle, rectangle, start, sweep, view.gridStep))
        return Qnil;
    const CRubyBrushPen converted(with, view.gridStep);
    // The pie is made as a path so that FillOrStroke can choose between filling and outlining.
    // Building it needs no graphics, so it is done before the lock.
    Gdiplus::GraphicsPath pie;
    pie.AddPie(rect, from, angle);
    if (CDrawing g(view); g)
        FillOrStroke(*g, converted, pie);
    return Qnil;
}

// ---- Point lists ------------------------------------------------------------------------------

// The points of a point-list call (its second argument), or none.
std::vector<PointF> PointListOf(int argc, VALUE* argv, float gridStep)
{
    // These methods are registered with a free number of arguments, so the count is tested before
    // argv[1] is read. This test also protects the read of argv[0] in DrawPointList.
    if (argc < 2 || !RB_TYPE_P(argv[1], T_ARRAY) || RARRAY_LEN(argv[1]) == 0)
        return {};
    std::vector<PointF> points = PointsAt(argv[1], gridStep);
    // A figure with a point out of range is given up as a whole. Leaving out just that point would
    // draw a different shape.
    if (!Placeable(points))
        points.clear();
    return points;
}

// The closed curve of drawClosedCurve, and of drawCurve with a brush:
// (brush or pen, points [, tension [, fill mode]]); the fill mode matters
// to a brush only.
Gdiplus::GraphicsPath ClosedCurve(int argc, VALUE* argv, const std::vector<PointF>& points)
{
    bool winding = false;
    // Without a fourth argument, or with any other word, the mode stays alternate. Only "1" and
    // "WINDING" select winding.
    if (argc >= 4) {
        const CString mode = UpperKeyword(argv[3]);
        winding = mode == "1" || mode == "WINDING";
    }
    Gdiplus::GraphicsPath path(winding ? Gdiplus::FillModeWinding : Gdiplus::FillModeAlternate);
    // Without a tension argument 0.5 is used, the library's own default for such curves. Tension
    // has no unit, hence the scale of 1.
    path.AddClosedCurve(points.data(), static_cast<INT>(points.size()),
                        argc >= 3 ? RubyToFloatScaled(argv[2], 1) : 0.5f);
    return path;
}

// The point-list methods: the view's points (none: nothing is drawn) and
// the brush or pen; build makes the path (false: nothing to draw), which is
// then filled or stroked on the view.
template <typename Build>
VALUE DrawPointList(int argc, VALUE* argv, VALUE self, Build build)
{
    const CViewRecord& view = ViewOf(self);
    const std::vector<PointF> points = PointListOf(argc, argv, view.gridStep);
    if (points.empty())
        return Qnil;
    // argv[0] is sure to exist here, since PointListOf gives points only for calls with two or
    // more arguments.
    const CRubyBrushPen converted(argv[0], view.gridStep);
    Gdiplus::GraphicsPath path;
    // build runs before the lock because it may convert further arguments, and those conversions
    // may raise. It gets the converted brush or pen to decide whether the path is worth making.
    if (!build(path, points, converted))
        return Qnil;
    if (CDrawing g(view); g)
        FillOrStroke(*g, converted, path);
    return Qnil;
}

VALUE DrawCurve(int argc, VALUE* argv, VALUE self)
{
    return DrawPointList(
        argc, argv, self,
        [&](Gdiplus::GraphicsPath& path, const std::vector<PointF>& points, const CRubyBrushPen& converted) {
            const INT count = static_cast<INT>(points.size());
            // With a pen the argument count chooses the form: 2 is points alone, 3 adds the
            // tension, 5 or more give offset, number of segments and tension. Exactly 4 matches
            // none of them and draws nothing.
            if (StrokeOf(converted)) {
                if (argc == 2)
                    path.AddCurve(points.data(), count);
                else if (argc == 3)
                    path.AddCurve(points.data(), count, RubyToFloatScaled(argv[2], 1));
                else if (argc >= 5)
                    path.AddCurve(points.data(), count, RubyToInt(argv[2]), RubyToInt(argv[3]),
                                  RubyToFloatScaled(argv[4], 1));
                else
                    return false;
            } else if (converted.Brush()) {
                // A brush needs an area, so the curve is closed. The whole path is replaced, not
                // added to, because the fill mode is part of the path.
                path = ClosedCurve(argc, argv, points);
            }
            return true;
        });
}

VALUE DrawClosedCurve(int argc, VALUE* argv, VALUE self)
{
    return DrawPointList(
        argc, argv, self,
        [&](Gdiplus::GraphicsPath& path, const std::vector<PointF>& points, const CRubyBrushPen& converted) {
            // With neither pen nor brush the path stays empty, and FillOrStroke then has nothing
            // to draw with either.
            if (StrokeOf(converted) || converted.Brush())
                path = ClosedCurve(argc, argv, points);
            return true;
        });
}

// drawBeziers, drawPolygon and drawLines: the points added to a path by
// Add; with a brush only a polygon fills.
template <Gdiplus::Status (Gdiplus::GraphicsPath::*Add)(const PointF*, INT), bool Fills>
VALUE DrawPointFigure(int argc, VALUE* argv, VALUE self)
{
    return DrawPointList(
        argc, argv, self,
        [](Gdiplus::GraphicsPath& path, const std::vector<PointF>& points, const CRubyBrushPen& converted) {
            // Fills is fixed by the registration: true for drawPolygon, false for drawBeziers and
            // drawLines. Those two therefore stop here when given a brush, before a path is built.
            if (!StrokeOf(converted) && !(Fills && converted.Brush()))
                return false;
            (path.*Add)(points.data(), static_cast<INT>(points.size()));
            return true;
        });
}

// ---- Bitmaps ----------------------------------------------------------------------------------

struct CBitmapDraw {
    // Borrowed from the Ruby bitmap in the call's arguments; this struct does not free it.
    Gdiplus::Bitmap* bitmap = nullptr;
    // The part to draw, in the bitmap's own pixels, while destination and centre are in pixels of
    // the view.
    RectF source;
    RectF destination;
    // From 0 for invisible to 255 for opaque. The initial values of alpha and angle are what a
    // call gets that leaves them out or passes nil.
    float alpha = 255;
    float angle = 0;
    PointF centre;
};

// The destination of a bitmap: an area, or a point with the bitmap's
// natural size (8 pixels per grid unit, zoomed).
bool BitmapDestination(RectF& destination, VALUE area, const Gdiplus::Bitmap& bitmap, float gridStep)
{
    // The area is tried as a rectangle first and as a point only when that fails.
    if (RectAt(destination, area, gridStep))
        return true;
    PointF at;
    if (!PointAt(at, area, gridStep))
        return false;
    // 0.125 is one grid unit for 8 pixels. A bitmap 64 pixels wide is 64 * 0.125 = 8 units, so 128
    // pixels at a grid step of 16. The result is tested again, because the size comes from the
    // bitmap and not from the checked point.
    destination = RectF(at.X, at.Y, bitmap.GetWidth() * 0.125f * gridStep, bitmap.GetHeight() * 0.125f * gridStep);
    return Placeable(destination);
}

// The rest of a bitmap call from its area argument on: area, alpha, angle,
// centre.
bool ReadBitmapDraw(CBitmapDraw& draw, int argc, VALUE* argv, int areaAt, float gridStep)
{
    // areaAt is the place of the area argument: 1 for DrawBitmap and 2 for DrawBitmapSection,
    // which has the source before it. The later arguments are counted from there. draw.bitmap must
    // already be set, as a point area takes its size from it.
    if (argc <= areaAt || !BitmapDestination(draw.destination, argv[areaAt], *draw.bitmap, gridStep))
        return false;
    if (argc > areaAt + 1 && !NIL_P(argv[areaAt + 1]))
        draw.alpha = RubyToFloatScaled(argv[areaAt + 1], 1);
    if (argc > areaAt + 2 && !NIL_P(argv[areaAt + 2]))
        draw.angle = RubyToFloatScaled(argv[areaAt + 2], 1);
    const RectF& d = draw.destination;
    // The default centre is the middle of the destination, so it can only be worked out once that
    // is known. A given centre that is not a placeable point leaves it in force.
    draw.centre = PointF(d.X + d.Width / 2, d.Y + d.Height / 2);
    if (PointF given; argc > areaAt + 3 && PointAt(given, argv[areaAt + 3], gridStep))
        draw.centre = given;
    return std::isfinite(draw.alpha) && std::isfinite(draw.angle);
}

void PaintBitmap(Gdiplus::Graphics& g, const CBitmapDraw& draw)
{
    // Holds the transform from before the turn; it is read and put back only when there is an
    // angle.
    Gdiplus::Matrix kept;
    if (draw.angle != 0) {
        // Turned about the centre as it lies on the device.
        g.GetTransform(&kept);
        PointF centre = draw.centre;
        // The turn is appended, so it works on coordinates that the current transform has already
        // changed. The centre must go through the same transform first: with a shift of (100, 0),
        // a centre of (20, 10) lies at (120, 10) on the device.
        kept.TransformPoints(&centre);
        // The three steps must keep this order: move the centre to the origin, turn, move it back.
        // With another order the bitmap would swing about the origin.
        g.TranslateTransform(-centre.X, -centre.Y, Gdiplus::MatrixOrderAppend);
        g.RotateTransform(draw.angle, Gdiplus::MatrixOrderAppend);
        g.TranslateTransform(centre.X, centre.Y, Gdiplus::MatrixOrderAppend);
    }
    const RectF& s = draw.source;
    // An alpha that rounds to 255 is drawn without image attributes, which spares the work of a
    // colour matrix.
    if (draw.alpha > 254.5f) {
        g.DrawImage(draw.bitmap, draw.destination, s.X, s.Y, s.Width, s.Height, Gdiplus::UnitPixel);
    } else {
        // An identity matrix leaves the colours as they are; only the alpha entry differs. An
        // alpha of 51 gives 51 / 255 = 0.2, so each pixel keeps a fifth of its own opacity.
        Gdiplus::ColorMatrix matrix{};
        for (int i = 0; i < 5; ++i)
            matrix.m[i][i] = 1;
        matrix.m[3][3] = draw.alpha / 255;
        Gdiplus::ImageAttributes attributes;
        attributes.SetColorMatrix(&matrix);
        g.DrawImage(draw.bitmap, draw.destination, s.X, s.Y, s.Width, s.Height, Gdiplus::UnitPixel, &attributes);
    }
    // Puts the transform back, since the same graphics serves later drawing calls, which would
    // otherwise be turned too.
    if (draw.angle != 0)
        g.SetTransform(&kept);
}

RectF WholeBitmap(const Gdiplus::Bitmap& bitmap)
{
    return RectF(0, 0, static_cast<REAL>(bitmap.GetWidth()), static_cast<REAL>(bitmap.GetHeight()));
}

// (bitmap, area, [alpha, [angle, [centre]]]).
VALUE DrawBitmap(int argc, VALUE* argv, VALUE self)
{
    const CViewRecord& view = ViewOf(self);
    CBitmapDraw draw;
    draw.bitmap = argc >= 1 ? BitmapOf(argv[0]) : nullptr;
    // The bitmap is checked before its size is read for the source rectangle.
    if (!draw.bitmap || !draw.bitmap->Surface())
        return Qnil;
    draw.source = WholeBitmap(*draw.bitmap);
    if (!ReadBitmapDraw(draw, argc, argv, 1, view.gridStep))
        return Qnil;
    if (CDrawing g(view); g)
        PaintBitmap(*g, draw);
    return Qnil;
}

// (bitmap, source, area, [alpha, [angle, [centre]]]).
VALUE DrawBitmapSection(int argc, VALUE* argv, VALUE self)
{
    const CViewRecord& view = ViewOf(self);
    CBitmapDraw draw;
    draw.bitmap = argc >= 1 ? BitmapOf(argv[0]) : nullptr;
    if (!draw.bitmap || !draw.bitmap->Surface())
        return Qnil;
    // The source is read with a grid step of 1, so it is in bitmap pixels and does not change with
    // the zoom. A second argument that is no usable rectangle stands for the whole bitmap, but
    // still takes its place: the area is always the third.
    if (argc < 2 || !RectAt(draw.source, argv[1], 1))
        draw.source = WholeBitmap(*draw.bitmap);
    if (!ReadBitmapDraw(draw, argc, argv, 2, view.gridStep))
        return Qnil;
    if (CDrawing g(view); g)
        PaintBitmap(*g, draw);
    return Qnil;
}

// ---- Text -------------------------------------------------------------------------------------

// The font at the view's size: the same family, style and unit, the size
// times the grid step.
// Text larger than this many pixels to the em is not drawn: the drawing
// library would make each glyph's picture at that size.
constexpr float kLargestFontSize = 2048.0f;

// Null for a size that is not a number, not above 0 or beyond the largest.
std::unique_ptr<Gdiplus::Font> ScaledFont(const Gdiplus::Font& font, float gridStep)
{
    // A font of size 2 at a grid step of 16 becomes 32. The test below is written as a negation so
    // that NaN, for which every comparison is false, is refused too.
    const float size = font.GetSize() * gridStep;
    if (!(size > 0 && size <= kLargestFontSize))
        return nullptr;
    Gdiplus::FontFamily family;
    font.GetFamily(&family);
    return std::make_unique<Gdiplus::Font>(&family, size, font.GetStyle(), font.GetUnit());
}

// Ruby text here is Windows-1252, one byte to a character, while the drawing library takes UTF-16.
std::u16string TextOf(const CString& text)
{
    return Cp1252ToUtf16(text);
}

// (text, font, string format, area, brush or colour).
VALUE DrawString(VALUE self, VALUE text, VALUE font, VALUE format, VALUE area, VALUE paint)
{
    const CViewRecord& view = ViewOf(self);
    // Raises TypeError for a value that is not a string, and may replace text by its converted
    // string. It has to come before RSTRING_PTR and RSTRING_LEN below, which read the string
    // without any check of their own.
    rb_string_value_ptr(&text);
    const Gdiplus::Font* given = FontOf(font);
    if (!given)
        return Qnil;
    const Gdiplus::StringFormat* layout = StringFormatOf(format);
    // Pointer and length are passed together, so a zero byte within the text does not end it.
    const std::u16string chars = TextOf(CString(RSTRING_PTR(text), static_cast<int>(RSTRING_LEN(text))));
    const std::unique_ptr<Gdiplus::Font> scaled = ScaledFont(*given, view.gridStep);
    if (!scaled)
        return Qnil;
    // Keeps the brush made from a colour alive until the text is drawn. A brush object from Ruby
    // is only borrowed and is not placed here.
    std::unique_ptr<Gdiplus::Brush> ownBrush;
    const Gdiplus::Brush* brush = BrushOf(paint);
    if (!brush) {
        // Starts as opaque black: alpha 0xFF with the three colour parts at zero.
        DWORD argb = 0xFF000000;
        ColorOf(paint, argb);
        ownBrush = std::make_unique<Gdiplus::SolidBrush>(Gdiplus::Color(argb));
        brush = ownBrush.get();
    }
    RectF rect;
    PointF origin;
    // An area may be a rectangle, which the text is laid out in, or a point it starts from. The
    // point form is passed on below as a rectangle of width and height 0, which the library takes
    // as having no bounds.
    const bool inRect = RectAt(rect, area, view.gridStep);
    if (!inRect && !PointAt(origin, area, view.gridStep))
        return Qnil;
    const Gdiplus::StringFormat defaultFormat(0, LANG_NEUTRAL);
    if (CDrawing g(view); g) {
        if (inRect)
            g->DrawString(chars.c_str(), static_cast<INT>(chars.size()), scaled.get(), rect, layout, brush);
        else
            g->DrawString(chars.c_str(), static_cast<INT>(chars.size()), scaled.get(), RectF(origin.X, origin.Y, 0, 0),
                          layout ? layout : &defaultFormat, brush);
    }
    return Qnil;
}

// (text, font, string format, area): {"width", "height", "bounds", "chars",
// "lines"} in grid units.
VALUE MeasureString(VALUE self, VALUE text, VALUE font, VALUE format, VALUE area)
{
    const CViewRecord& view = ViewOf(self);
    const Gdiplus::Font* given = FontOf(font);
    const Gdiplus::StringFormat* layout = StringFormatOf(format);
    // Unlike in DrawString, the string format is required here; without one the result is nil.
    if (!given || !layout)
        return Qnil;
    const std::u16string chars = TextOf(RubyToCString(text));
    RectF rect;
    PointF origin;
    const bool inRect = RectAt(rect, area, view.gridStep);
    if (!inRect && !PointAt(origin, area, view.gridStep))
        return Qnil;
    if (!inRect)
        rect = RectF(origin.X, origin.Y, 0, 0);
    const std::unique_ptr<Gdiplus::Font> scaled = ScaledFont(*given, view.gridStep);
    if (!scaled)
        return Qnil;
    RectF box;
    // Filled only when the area is a rectangle. For a point they stay 0, so "chars" and "lines"
    // are 0 in the result.
    INT fitted = 0, lines = 0;
    {
        // The inner block ends the lock before the hash is built. Making Ruby objects can raise or
        // start a collection, and neither should happen with the surface locked.
        CDrawing g(view);
        if (!g)
            return Qnil;
        if (inRect)
            g->MeasureString(chars.c_str(), static_cast<INT>(chars.size()), scaled.get(), rect, layout, &box, &fitted,
                             &lines);
        else
            g->MeasureString(chars.c_str(), static_cast<INT>(chars.size()), scaled.get(), rect, layout, &box);
    }
    // The library measured in pixels; dividing by the step gives the units Ruby code uses. A box
    // 96 pixels wide at a step of 16 is reported as 6.
    const float step = view.gridStep;
    const VALUE measures = rb_hash_new();
    rb_hash_aset(measures, ToRubyString("width"), Float(box.Width / step));
    rb_hash_aset(measures, ToRubyString("height"), Float(box.Height / step));
    rb_hash_aset(measures, ToRubyString("bounds"),
                 rb_ary_new_from_args(4, Float(box.X / step), Float(box.Y / step), Float(box.Width / step),
                                      Float(box.Height / step)));
    rb_hash_aset(measures, ToRubyString("chars"), INT2NUM(fitted));
    rb_hash_aset(measures, ToRubyString("lines"), INT2NUM(lines));
    return measures;
}

// ---- Paths ------------------------------------------------------------------------------------

// A copy of the path in pixels.
std::unique_ptr<Gdiplus::GraphicsPath> ScaledPath(const Gdiplus::GraphicsPath& path, float gridStep)
{
    // The clone is what gets scaled, so the Ruby object's path stays in grid units and can be
    // drawn again at another zoom.
    std::unique_ptr<Gdiplus::GraphicsPath> copy(path.Clone());
    const Gdiplus::Matrix scale(gridStep, 0, 0, gridStep, 0, 0);
    copy->Transform(&scale);
    RectF bounds;
    copy->GetBounds(&bounds);
    // The bounds of a path without points say nothing, so only a path with points is tested. Null
    // means that the path cannot be placed, and callers then draw nothing.
    if (copy->GetPointCount() > 0 && !Placeable(bounds))
        return nullptr;
    return copy;
}

// (pen or brush, path) or (path, pen or brush).
VALUE DrawPath(VALUE self, VALUE first, VALUE second)
{
    const CViewRecord& view = ViewOf(self);
    // The class of the first argument alone decides the order. If it is not a path, the second has
    // to be one, or PathOf gives null and nothing is drawn.
    const bool pathFirst = IsInstanceOf(first, DrawingClassHandle(DrawingClass::GraphicsPath));
    const Gdiplus::GraphicsPath* path = PathOf(pathFirst ? first : second);
    if (!path)
        return Qnil;
    const std::unique_ptr<Gdiplus::GraphicsPath> scaled = ScaledPath(*path, view.gridStep);
    if (!scaled)
        return Qnil;
    const CRubyBrushPen converted(pathFirst ? second : first, view.gridStep);
    if (CDrawing g(view); g)
        FillOrStroke(*g, converted, *scaled);
    return Qnil;
}

// (pen or brush, rect, corner diameter): the four arcs joined by the edges,
// each edge starting half the corner from its side.
VALUE DrawRoundRect(VALUE self, VALUE with, VALUE rectangle, VALUE corner)
{
    const CViewRecord& view = ViewOf(self);
    RectF r;
    const float d = RubyToFloatScaled(corner, view.gridStep);
    if (!RectAt(r, rectangle, view.gridStep) || !Placeable(d))
        return Qnil;
    const float a = std::min(d, r.Width), half = d / 2;
    const float x = r.X, y = r.Y, w = r.Width, h = r.Height;
    Gdiplus::GraphicsPath path(Gdiplus::FillModeAlternate);
    // For a rectangle of 100 by 40 at the origin and a corner of 10, a is 10 and half is 5. This
    // arc runs from (0, 5) to (5, 0), the top edge from 5 to 95, and the next arc's box starts at
    // 90. The parts must be added in this clockwise order, since each joins the end of the one
    // before.
    path.AddArc(x, y, a, a, 180, 90);
    path.AddLine(x + half, y, x + w - half, y);
    path.AddArc(x + w - a, y, a, a, 270, 90);
    path.AddLine(x + w, y + half, x + w, y + h - half);
    path.AddArc(x + w - a, y + h - a, a, a, 0, 90);
    path.AddLine(x + w - half, y + h, x + half, y + h);
    path.AddArc(x, y + h - a, a, a, 90, 90);
    path.AddLine(x, y + h - half, x, y + half);
    path.CloseFigure();
    const CRubyBrushPen converted(with, view.gridStep);
    if (CDrawing g(view); g)
        FillOrStroke(*g, converted, path);
    return Qnil;
}

// ---- Clip -------------------------------------------------------------------------------------

Gdiplus::CombineMode CombineModeOfKeyword(VALUE keyword)
{
    // Words outside the table fall back to replace, which has no entry here. The digits are the
    // library's own values for the modes.
    static constexpr KeywordRow kModes[] = {
        {"1", Gdiplus::CombineModeIntersect},  {"INTERSECT", Gdiplus::CombineModeIntersect},
        {"2", Gdiplus::CombineModeUnion},      {"UNION", Gdiplus::CombineModeUnion},
        {"3", Gdiplus::CombineModeXor},        {"XOR", Gdiplus::CombineModeXor},
        {"4", Gdiplus::CombineModeExclude},    {"EXCLUDE", Gdiplus::CombineModeExclude},
        {"5", Gdiplus::CombineModeComplement}, {"COMPLEMENT", Gdiplus::CombineModeComplement},
    };
    return static_cast<Gdiplus::CombineMode>(KeywordValue(UpperKeyword(keyword), kModes, Gdiplus::CombineModeReplace));
}

VALUE CombineClipWith(const CViewRecord& view, VALUE area, Gdiplus::CombineMode mode)
{
    // Replacing by nil removes the clip. combineClip gets here too when its mode falls back to
    // replace.
    if (mode == Gdiplus::CombineModeReplace && NIL_P(area)) {
        if (CDrawing g(view); g)
            g->ResetClip();
        return Qnil;
    }
    std::unique_ptr<Gdiplus::GraphicsPath> figure;
    RectF rect;
    // The area is tried as a path first, then as a list of points, then as a rectangle. figure
    // stays null for a rectangle, and the drawing step below tells the two apart by that.
    if (const Gdiplus::GraphicsPath* path = PathOf(area)) {
        figure = ScaledPath(*path, view.gridStep);
        if (!figure)
            return Qnil;
    } else if (RB_TYPE_P(area, T_ARRAY) && RARRAY_LEN(area) > 0 && RB_TYPE_P(RARRAY_AREF(area, 0), T_ARRAY)) {
        // An array whose first element is itself an array is read as a list of points, which
        // separates it from a flat array of numbers. The outline need not return to its first
        // point, because the library closes open figures when it makes a region of them.
        const std::vector<PointF> points = PointsAt(area, view.gridStep);
        if (points.empty() || !Placeable(points))
            return Qnil;
        figure = std::make_unique<Gdiplus::GraphicsPath>(Gdiplus::FillModeAlternate);
        figure->AddLines(points.data(), static_cast<INT>(points.size()));
    } else if (!RectAt(rect, area, view.gridStep)) {
        return Qnil;
    }
    if (CDrawing g(view); g) {
        if (figure)
            g->SetClip(figure.get(), mode);
        else
            g->SetClip(rect, mode);
    }
    return Qnil;
}

VALUE SetClip(VALUE self, VALUE area)
{
    return CombineClipWith(ViewOf(self), area, Gdiplus::CombineModeReplace);
}

VALUE CombineClip(VALUE self, VALUE area, VALUE mode)
{
    const CViewRecord& view = ViewOf(self);
    // The mode is converted while no lock is held; CombineClipWith takes the lock itself once the
    // area is converted too.
    return CombineClipWith(view, area, CombineModeOfKeyword(mode));
}

VALUE ResetClip(VALUE self)
{
    if (CDrawing g(ViewOf(self)); g)
        g->ResetClip();
    return Qnil;
}

// The clip's bounds in grid units; the view's own record when the clip is
// empty (or without a graphics).
VALUE GetClip(VALUE self)
{
    const CViewRecord& view = ViewOf(self);
    RectF bounds;
    bool read = false;
    {
        // The block limits the lock to reading the clip; the arrays of floats below are built
        // after it is released.
        CDrawing g(view);
        if (g) {
            Gdiplus::Region clip;
            // The order matters: the region has to be filled before it can be asked whether it is
            // empty, and bounds count only if the last call succeeded. When one step fails, read
            // stays false and the view's own sizes are returned.
            read =
                g->GetClip(&clip) == Gdiplus::Ok && !clip.IsEmpty(&*g) && clip.GetBounds(&bounds, &*g) == Gdiplus::Ok;
        }
    }
    if (!read)
        return rb_ary_new_from_args(4, Float(view.x), Float(view.y), Float(view.width), Float(view.height));
    const float step = view.gridStep;
    return rb_ary_new_from_args(4, Float(bounds.X / step), Float(bounds.Y / step), Float(bounds.Width / step),
                                Float(bounds.Height / step));
}

// ---- Quality ----------------------------------------------------------------------------------

// "0", "NONE" or "OFF": none; anything else anti-aliasing, with the text
// hint to match. 1 when anti-aliasing was on before, else 0.
VALUE SetSmoothingMode(VALUE self, VALUE mode)
{
    const CViewRecord& view = ViewOf(self);
    const CString text = UpperKeyword(mode);
    const bool off = text == "0" || text == "NONE" || text == "OFF";
    CDrawing g(view);
    if (!g)
        return Qnil;
    // Read before the mode is changed, so that a script can put the earlier setting back. Without
    // a lent graphics the result is nil, which differs from the 0 for "was off".
    const bool wasOn = g->GetSmoothingMode() == Gdiplus::SmoothingModeAntiAlias;
    g->SetSmoothingMode(off ? Gdiplus::SmoothingModeNone : Gdiplus::SmoothingModeAntiAlias);
    g->SetTextRenderingHint(off ? Gdiplus::TextRenderingHintSystemDefault : Gdiplus::TextRenderingHintAntiAlias);
    return INT2FIX(wasOn ? 1 : 0);
}

Gdiplus::TextRenderingHint TextHintOfKeyword(VALUE keyword)
{
    using namespace Gdiplus;
    // The digits are the library's own enum values, so the number SetTextRenderingHint returns
    // names the same hint in this table. A word outside the table means anti-aliasing, not the
    // system default.
    static constexpr KeywordRow kHints[] = {
        {"", TextRenderingHintAntiAlias},
        {"0", TextRenderingHintSystemDefault},
        {"NONE", TextRenderingHintSystemDefault},
        {"OFF", TextRenderingHintSystemDefault},
        {"DEFAULT", TextRenderingHintSystemDefault},
        {"1", TextRenderingHintSingleBitPerPixelGridFit},
        {"SINGLEBITPERPIXELGRIDFIT", TextRenderingHintSingleBitPerPixelGridFit},
        {"SBPPGRIDFIT", TextRenderingHintSingleBitPerPixelGridFit},
        {"2", TextRenderingHintSingleBitPerPixel},
        {"SINGLEBITPERPIXEL", TextRenderingHintSingleBitPerPixel},
        {"SBPP", TextRenderingHintSingleBitPerPixel},
        {"3", TextRenderingHintAntiAliasGridFit},
        {"ANTIALIASGRIDFIT", TextRenderingHintAntiAliasGridFit},
        {"AAGRIDFIT", TextRenderingHintAntiAliasGridFit},
        {"4", TextRenderingHintAntiAlias},
        {"ANTIALIAS", TextRenderingHintAntiAlias},
        {"AA", TextRenderingHintAntiAlias},
        {"5", TextRenderingHintClearTypeGridFit},
        {"CLEARTYPEGRIDFIT", TextRenderingHintClearTypeGridFit},
        {"CLEARTYPE", TextRenderingHintClearTypeGridFit},
    };
    return static_cast<TextRenderingHint>(KeywordValue(UpperKeyword(keyword), kHints, TextRenderingHintAntiAlias));
}

VALUE SetTextRenderingHint(VALUE self, VALUE hint)
{
    const CViewRecord& view = ViewOf(self);
    const Gdiplus::TextRenderingHint chosen = TextHintOfKeyword(hint);
    CDrawing g(view);
    if (!g)
        return Qnil;
    // The earlier hint as the library's number. INT2FIX makes an immediate value without a call
    // into the interpreter, so it may be used while the lock is still held.
    const int previous = g->GetTextRenderingHint();
    g->SetTextRenderingHint(chosen);
    return INT2FIX(previous);
}

// The interpolation modes by position.
constexpr const char* kInterpolationNames[] = {"default", "low",     "high",       "bilinear",
                                               "bicubic", "nearest", "hqbilinear", "hqbicubic"};

VALUE SetInterpolationMode(VALUE self, VALUE mode)
{
    const CViewRecord& view = ViewOf(self);
    const CString text = LowerKeyword(mode);
    int chosen = Gdiplus::InterpolationModeDefault;
    // A mode's place in kInterpolationNames is its number in the library, so the order of the
    // names must not change. Both "hqbicubic" and "7" give 7. The loop starts at 1 because 0 is
    // already the initial value, which "default", "0" and unknown words keep.
    for (int i = 1; i < static_cast<int>(std::size(kInterpolationNames)); ++i) {
        CString number;
        number.Format("%d", i);
        if (text == kInterpolationNames[i] || text == number)
            chosen = i;
    }
    if (CDrawing g(view); g)
        g->SetInterpolationMode(static_cast<Gdiplus::InterpolationMode>(chosen));
    return Qnil;
}

VALUE GetInterpolationMode(VALUE self)
{
    const CViewRecord& view = ViewOf(self);
    int mode = -1;
    {
        CDrawing g(view);
        if (!g)
            return Qnil;
        mode = g->GetInterpolationMode();
    }
    // The library reports an invalid mode as -1. The test keeps that, and any value past the
    // table, from being used as an index; the answer is then nil.
    if (mode < 0 || mode >= static_cast<int>(std::size(kInterpolationNames)))
        return Qnil;
    return ToRubyString(kInterpolationNames[mode]);
}

} // namespace

namespace qmruby {

void DefineViewClass(CRubyClassHandles& classes)
{
    using Gdiplus::Graphics;
    using Gdiplus::GraphicsPath;
    // No allocator of its own: a View with a surface comes only from a draw
    // request, and the methods raise TypeError for any other receiver.
    g_viewClass = DefineCopyClass("View", rb_cObject);
    // Hands the class to the holder of the shared handles; NewView uses g_viewClass instead.
    classes.view = g_viewClass;
    const VALUE v = g_viewClass;
    rb_define_method(v, "gridStep", GridStep, 0);
    rb_define_method(v, "defaultGridStep", DefaultGridStep, 0);
    rb_define_method(v, "width", Width, 0);
    rb_define_method(v, "height", Height, 0);
    // The extra parentheses keep the comma between the template arguments from being taken as a
    // separator where rb_define_method is a macro.
    rb_define_method(v, "drawRectangle", (DrawRectShape<&Graphics::FillRectangle, &Graphics::DrawRectangle>), 2);
    rb_define_method(v, "drawLine", DrawLine, 3);
    rb_define_method(v, "drawEllipse", (DrawRectShape<&Graphics::FillEllipse, &Graphics::DrawEllipse>), 2);
    rb_define_method(v, "drawArc", DrawArc, 4);
    rb_define_method(v, "drawPie", DrawPie, 4);
    // An arity of -1 makes Ruby pass argc, argv and self whatever the number of arguments. Such a
    // function has to check the count itself; with a fixed arity Ruby raises ArgumentError before
    // the call.
    rb_define_method(v, "drawCurve", DrawCurve, -1);
    rb_define_method(v, "drawClosedCurve", DrawClosedCurve, -1);
    rb_define_method(v, "drawBeziers", (DrawPointFigure<&GraphicsPath::AddBeziers, false>), -1);
    rb_define_method(v, "drawPolygon", (DrawPointFigure<&GraphicsPath::AddPolygon, true>), -1);
    rb_define_method(v, "drawLines", (DrawPointFigure<&GraphicsPath::AddLines, false>), -1);
    rb_define_method(v, "drawBitmap", DrawBitmap, -1);
    rb_define_method(v, "drawString", DrawString, 5);
    rb_define_method(v, "drawPath", DrawPath, 2);
    rb_define_method(v, "drawBitmapSection", DrawBitmapSection, -1);
    rb_define_method(v, "setSmoothingMode", SetSmoothingMode, 1);
    rb_define_method(v, "setTextRenderingHint", SetTextRenderingHint, 1);
    rb_define_method(v, "measureString", MeasureString, 4);
    rb_define_method(v, "setClip", SetClip, 1);
    rb_define_method(v, "combineClip", CombineClip, 2);
    rb_define_method(v, "resetClip", ResetClip, 0);
    rb_define_method(v, "getClip", GetClip, 0);
    rb_define_method(v, "drawRoundRect", DrawRoundRect, 3);
    rb_define_method(v, "setInterpolationMode", SetInterpolationMode, 1);
    rb_define_method(v, "getInterpolationMode", GetInterpolationMode, 0);
}

// The surface must not be null, as its sizes are read here. The View keeps a share of it, so the
// surface lives at least until the View is collected, even when its graphics is no longer lent.
VALUE NewView(std::shared_ptr<CRubyDrawSurface> surface)
{
    // The object is made empty first. If making it raises, no record has been allocated that could
    // leak. There is no mark function because the record holds no Ruby values.
    const VALUE object = rb_data_object_wrap(g_viewClass, nullptr, nullptr, FreeViewRecord);
    // Copied out before the record is built: its members are initialised from left to right, so
    // surface has been moved from, and is null, by the time the sizes are needed.
    const float step = surface->gridStep, x = surface->x, y = surface->y, w = surface->width, h = surface->height;
    DATA_PTR(object) = new CViewRecord{std::move(surface), step, x, y, w, h};
    return object;
}

} // namespace qmruby
