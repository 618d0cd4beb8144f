// The Ruby classes LinearGradientBrush, PathGradientBrush, TextureBrush and
// HatchBrush. Each wraps one brush of the drawing layer, laid out in the
// caller's drawing units; views draw copies scaled to their surface. A
// rejected constructor gives nil.

#include "platform/Gdiplus.h"
#include "ruby/RubyClasses.h"
#include "ruby/RubyConvert.h"
#include "ruby/RubyCopyScope.h"
#include "ruby/RubyDrawingClasses.h"

#include <vector>

using namespace qmruby;

namespace {

using Gdiplus::INT;
using Gdiplus::REAL;

// The receiver's brush, of the drawing layer's class G.
template <class G>
G& BrushOfSelf(VALUE self, Gdiplus::BrushType type)
{
    // Read as the base class Brush, the type under which NewBrush wraps every brush. The type test
    // that follows is what makes the downcast to G valid, so G and type must name the same kind.
    auto* brush = DrawingObjectOf<Gdiplus::Brush>(self);
    if (!brush || brush->GetType() != type)
        rb_raise(rb_eTypeError, "wrong argument type (no brush of this kind)");
    return static_cast<G&>(*brush);
}

// Takes ownership of the brush and wraps it as Gdiplus::Brush whatever G is. Wrapping it as G
// instead would break BrushOfSelf, which looks for the base class.
template <class G>
VALUE NewBrush(VALUE klass, std::unique_ptr<G> brush)
{
    return WrapDrawing<Gdiplus::Brush>(klass, std::move(brush));
}

// ---- What the gradients and the texture share ----------------------------------------------

// The brush types and how each one's receiver is found.
template <class G>
struct BrushKind;
// The general template has no body, so using Self with a brush class that has no specialization
// here fails to compile.
template <>
struct BrushKind<Gdiplus::LinearGradientBrush> {
    static constexpr Gdiplus::BrushType kType = Gdiplus::BrushTypeLinearGradient;
};
template <>
struct BrushKind<Gdiplus::PathGradientBrush> {
    static constexpr Gdiplus::BrushType kType = Gdiplus::BrushTypePathGradient;
};
template <>
struct BrushKind<Gdiplus::TextureBrush> {
    static constexpr Gdiplus::BrushType kType = Gdiplus::BrushTypeTextureFill;
};

// Takes the expected type from BrushKind, so a method names its brush class once and the test
// can't differ from the cast.
template <class G>
G& Self(VALUE self)
{
    return BrushOfSelf<G>(self, BrushKind<G>::kType);
}

// Prepending makes the new rotation act before the transforms already set. After
// translateTransform(10, 0), rotating by 90 degrees takes the point (1, 0) to (0, 1) and then to
// (10, 1).
template <class G>
VALUE RotateTransform(VALUE self, VALUE angle)
{
    Self<G>(self).RotateTransform(RubyToFloatScaled(angle, 1), Gdiplus::MatrixOrderPrepend);
    return Qnil;
}

// Prepended like the rotation: after translateTransform(10, 0), scaleTransform(2, 2) takes x = 1
// to 12, not 22, because the earlier shift isn't scaled.
template <class G>
VALUE ScaleTransform(VALUE self, VALUE sx, VALUE sy)
{
    Self<G>(self).ScaleTransform(RubyToFloatScaled(sx, 1), RubyToFloatScaled(sy, 1), Gdiplus::MatrixOrderPrepend);
    return Qnil;
}

// The shift is measured in the brush's already transformed units: after scaleTransform(2, 2), a dx
// of 5 moves the pattern by 10.
template <class G>
VALUE TranslateTransform(VALUE self, VALUE dx, VALUE dy)
{
    Self<G>(self).TranslateTransform(RubyToFloatScaled(dx, 1), RubyToFloatScaled(dy, 1), Gdiplus::MatrixOrderPrepend);
    return Qnil;
}

// Drops the accumulated rotations, scalings and shifts together; a single one can't be taken back
// this way.
template <class G>
VALUE ResetTransform(VALUE self)
{
    Self<G>(self).ResetTransform();
    return Qnil;
}

// Ruby gets plain function pointers, which can't carry the brush type, so each class registers its
// own instantiation of the four methods.
template <class G>
void DefineTransforms(VALUE klass)
{
    rb_define_method(klass, "rotateTransform", RotateTransform<G>, 1);
    rb_define_method(klass, "scaleTransform", ScaleTransform<G>, 2);
    rb_define_method(klass, "translateTransform", TranslateTransform<G>, 2);
    rb_define_method(klass, "resetTransform", ResetTransform<G>, 0);
}

// [[factor, position], ...]: the elements that are points, in order.
template <class G>
VALUE SetBlend(VALUE self, VALUE array)
{
    // Found before the argument is looked at, so a wrong receiver raises even when the argument
    // would have been ignored.
    G& brush = Self<G>(self);
    if (!RB_TYPE_P(array, T_ARRAY))
        return Qnil;
    // Two parallel lists, as the brush wants them: [[0, 0], [1, 0.5], [0, 1]] becomes factors 0,
    // 1, 0 and positions 0, 0.5, 1. An element that is no point adds to neither, which keeps their
    // lengths equal.
    std::vector<REAL> factors, positions;
    for (long i = 0; i < RARRAY_LEN(array); ++i)
        if (PointF pair; RubyToPoint(pair, RARRAY_AREF(array, i), 1)) {
            factors.push_back(pair.X);
            positions.push_back(pair.Y);
        }
    // With no usable pair the brush keeps the blend it had.
    if (!factors.empty())
        brush.SetBlend(factors.data(), positions.data(), static_cast<INT>(factors.size()));
    return Qnil;
}

// [[Color, position], ...]: the pairs whose first element is a Color.
template <class G>
VALUE SetInterpolationColors(VALUE self, VALUE array)
{
    G& brush = Self<G>(self);
    if (!RB_TYPE_P(array, T_ARRAY))
        return Qnil;
    std::vector<Gdiplus::Color> colours;
    std::vector<REAL> positions;
    for (long i = 0; i < RARRAY_LEN(array); ++i) {
        const VALUE pair = RARRAY_AREF(array, i);
        DWORD argb = 0;
        // The order matters: the element must be an Array with at least two entries before
        // RARRAY_AREF, which checks no bounds, may read it.
        if (!RB_TYPE_P(pair, T_ARRAY) || RARRAY_LEN(pair) < 2 || !ColorOf(RARRAY_AREF(pair, 0), argb))
            continue;
        colours.emplace_back(argb);
        // Added only after the colour was accepted, so colours[i] and positions[i] come from the
        // same pair.
        positions.push_back(RubyToFloatScaled(RARRAY_AREF(pair, 1), 1));
    }
    // An Array without a usable pair leaves the present colours in place.
    if (!colours.empty())
        brush.SetInterpolationColors(colours.data(), positions.data(), static_cast<INT>(colours.size()));
    return Qnil;
}

// Focus and scale are passed on without a range check here.
template <class G>
VALUE SetBlendBellShape(VALUE self, VALUE focus, VALUE scale)
{
    Self<G>(self).SetBlendBellShape(RubyToFloatScaled(focus, 1), RubyToFloatScaled(scale, 1));
    return Qnil;
}

// Takes its arguments in the same order as setBlendBellShape, so a script can swap one shape for
// the other.
template <class G>
VALUE SetBlendTriangularShape(VALUE self, VALUE focus, VALUE scale)
{
    Self<G>(self).SetBlendTriangularShape(RubyToFloatScaled(focus, 1), RubyToFloatScaled(scale, 1));
    return Qnil;
}

// Used for the linear and path gradients; a texture takes its colours from its image and has no
// blend to set.
template <class G>
void DefineBlends(VALUE klass)
{
    rb_define_method(klass, "setBlend", SetBlend<G>, 1);
    rb_define_method(klass, "setBlendTriangularShape", SetBlendTriangularShape<G>, 2);
    rb_define_method(klass, "setBlendBellShape", SetBlendBellShape<G>, 2);
    rb_define_method(klass, "setInterpolationColors", SetInterpolationColors<G>, 1);
}

// The wrap modes of path gradients and textures, which differ only in what
// the empty text (nil) and "notile" give.
Gdiplus::WrapMode WrapModeOfKeyword(VALUE keyword, Gdiplus::WrapMode notTiled)
{
    // Each mode can be given by word or by digit, so "flipy" and "2" mean the same.
    static constexpr KeywordRow kModes[] = {
        {"flipx", Gdiplus::WrapModeTileFlipX},   {"1", Gdiplus::WrapModeTileFlipX},
        {"flipy", Gdiplus::WrapModeTileFlipY},   {"2", Gdiplus::WrapModeTileFlipY},
        {"flipxy", Gdiplus::WrapModeTileFlipXY}, {"3", Gdiplus::WrapModeTileFlipXY},
        {"clamp", Gdiplus::WrapModeClamp},       {"4", Gdiplus::WrapModeClamp},
    };
    const CString text = LowerKeyword(keyword);
    // Tested before the table, because this result depends on the caller: clamp for a path
    // gradient, tile for a texture.
    if (text.IsEmpty() || text == "notile")
        return notTiled;
    // Plain tiling has no row of its own: "tile" gets it through the fallback, and so does an
    // unknown word.
    return static_cast<Gdiplus::WrapMode>(KeywordValue(text, kModes, Gdiplus::WrapModeTile));
}

// ---- LinearGradientBrush ----------------------------------------------------------------

// (rectangle, colour 1, colour 2, angle, angle scalable).
VALUE NewLinearGradient(VALUE klass, VALUE rectangle, VALUE colour1, VALUE colour2, VALUE angle, VALUE scalable)
{
    RectF rect;
    DWORD first = 0, second = 0;
    // All three arguments must convert before a brush is built; the first that fails gives nil.
    if (!RubyToRect(rect, rectangle, 1) || !ColorOf(colour1, first) || !ColorOf(colour2, second))
        return Qnil;
    // Only true itself makes the angle scalable. Other values that Ruby counts as true, such as 1,
    // act as false.
    auto brush = std::make_unique<Gdiplus::LinearGradientBrush>(rect, Gdiplus::Color(first), Gdiplus::Color(second),
                                                                RubyToFloatScaled(angle, 1), scalable == Qtrue);
    // Sets the same mode that setWrapMode falls back to, so a new brush repeats its gradient
    // outside the rectangle.
    brush->SetWrapMode(Gdiplus::WrapModeTile);
    return NewBrush(klass, std::move(brush));
}

VALUE SetLinearWrapMode(VALUE self, VALUE keyword)
{
    // Separate from the table in WrapModeOfKeyword: the words listed here all give the one flipped
    // mode, and a word not listed, such as "clamp", gives plain tiling.
    static constexpr KeywordRow kModes[] = {
        {"flipx", Gdiplus::WrapModeTileFlipX},
        {"1", Gdiplus::WrapModeTileFlipX},
        {"flip", Gdiplus::WrapModeTileFlipX},
        {"flipxy", Gdiplus::WrapModeTileFlipX},
    };
    Self<Gdiplus::LinearGradientBrush>(self).SetWrapMode(
        static_cast<Gdiplus::WrapMode>(KeywordValue(LowerKeyword(keyword), kModes, Gdiplus::WrapModeTile)));
    return Qnil;
}

// ---- PathGradientBrush ------------------------------------------------------------------

// (path) or (points).
VALUE NewPathGradient(VALUE klass, VALUE shape)
{
    // The class is tested first, so a GraphicsPath isn't taken for a point list. One without a
    // native path gives nil.
    if (IsInstanceOf(shape, DrawingClassHandle(DrawingClass::GraphicsPath))) {
        const Gdiplus::GraphicsPath* path = PathOf(shape);
        if (!path)
            return Qnil;
        return NewBrush(klass, std::make_unique<Gdiplus::PathGradientBrush>(path));
    }
    if (!RB_TYPE_P(shape, T_ARRAY))
        return Qnil;
    // Elements that are no points are skipped and the rest close up in order, so the brush may
    // have fewer boundary points than the Array has elements.
    std::vector<PointF> points;
    for (long i = 0; i < RARRAY_LEN(shape); ++i)
        if (PointF point; RubyToPoint(point, RARRAY_AREF(shape, i), 1))
            points.push_back(point);
    // At least one point is required, so an empty Array, or one without any point, gives nil.
    if (points.empty())
        return Qnil;
    return NewBrush(klass, std::make_unique<Gdiplus::PathGradientBrush>(points.data(), static_cast<INT>(points.size()),
                                                                        Gdiplus::WrapModeClamp));
}

// Nil and "notile" give clamp, the mode NewPathGradient sets for a point list, so the gradient
// isn't repeated outside its shape.
VALUE SetPathWrapMode(VALUE self, VALUE keyword)
{
    Self<Gdiplus::PathGradientBrush>(self).SetWrapMode(WrapModeOfKeyword(keyword, Gdiplus::WrapModeClamp));
    return Qnil;
}

VALUE SetSurroundColors(VALUE self, VALUE array)
{
    Gdiplus::PathGradientBrush& brush = Self<Gdiplus::PathGradientBrush>(self);
    if (!RB_TYPE_P(array, T_ARRAY))
        return Qnil;
    // Colours go to the boundary points in order. An element that is no Color is skipped and later
    // ones move up: red, nil, blue gives red to the first point and blue to the second.
    std::vector<Gdiplus::Color> colours;
    for (long i = 0; i < RARRAY_LEN(array); ++i)
        if (DWORD argb = 0; ColorOf(RARRAY_AREF(array, i), argb))
            colours.emplace_back(argb);
    if (colours.empty())
        return Qnil;
    // More colours than boundary points set nothing; the brush records it.
    INT count = static_cast<INT>(colours.size());
    // The count goes by address because the call can also write to it, hence the local variable;
    // its value afterwards isn't used.
    brush.SetSurroundColors(colours.data(), &count);
    return Qnil;
}

// A value that is no Color leaves the centre colour unchanged, without an error.
VALUE SetCenterColor(VALUE self, VALUE colour)
{
    Gdiplus::PathGradientBrush& brush = Self<Gdiplus::PathGradientBrush>(self);
    if (DWORD argb = 0; ColorOf(colour, argb))
        brush.SetCenterColor(Gdiplus::Color(argb));
    return Qnil;
}

// The point is in the same units as the boundary points, and isn't checked here against the shape.
VALUE SetCenterPoint(VALUE self, VALUE x, VALUE y)
{
    Self<Gdiplus::PathGradientBrush>(self).SetCenterPoint(PointF(RubyToFloatScaled(x, 1), RubyToFloatScaled(y, 1)));
    return Qnil;
}

// The scales are fractions of the shape: 0.5 and 0.5 fill a half-size inner copy with the centre
// colour before the blend to the edge begins, while 0 and 0 leave just the centre point.
VALUE SetFocusScales(VALUE self, VALUE sx, VALUE sy)
{
    Self<Gdiplus::PathGradientBrush>(self).SetFocusScales(RubyToFloatScaled(sx, 1), RubyToFloatScaled(sy, 1));
    return Qnil;
}

// ---- TextureBrush -----------------------------------------------------------------------

VALUE NewTexture(VALUE klass, VALUE bitmap)
{
    // A Bitmap whose image could not be read has nothing to repeat.
    Gdiplus::Bitmap* image = BitmapOf(bitmap);
    if (!image || !image->Surface())
        return Qnil;
    // Starts out tiled, the mode that setWrapMode with nil returns to.
    return NewBrush(klass, std::make_unique<Gdiplus::TextureBrush>(image, Gdiplus::WrapModeTile));
}

// Passes tile for the empty text, where the path gradient passes clamp. A script that wants the
// image drawn once uses "clamp" or "4".
VALUE SetTextureWrapMode(VALUE self, VALUE keyword)
{
    Self<Gdiplus::TextureBrush>(self).SetWrapMode(WrapModeOfKeyword(keyword, Gdiplus::WrapModeTile));
    return Qnil;
}

// ---- HatchBrush -------------------------------------------------------------------------

// The hatch styles by name; each is also its own decimal number.
constexpr const char* kHatchNames[Gdiplus::HatchStyleTotal] = {
    nullptr, // horizontal: the fallback, not accepted by name
    "VERTICAL",
    "FORWARDDIAGONAL",
    "BACKWARDDIAGONAL",
    "CROSS",
    "DIAGONALCROSS",
    "05PERCENT",
    "10PERCENT",
    "20PERCENT",
    "25PERCENT",
    "30PERCENT",
    "40PERCENT",
    "50PERCENT",
    "60PERCENT",
    "70PERCENT",
    "75PERCENT",
    "80PERCENT",
    "90PERCENT",
    "LIGHTDOWNWARDDIAGONAL",
    "LIGHTUPWARDDIAGONAL",
    "DARKDOWNWARDDIAGONAL",
    "DARKUPWARDDIAGONAL",
    "WIDEDOWNWARDDIAGONAL",
    "WIDEUPWARDDIAGONAL",
    "LIGHTVERTICAL",
    "LIGHTHORIZONTAL",
    "NARROWVERTICAL",
    "NARROWHORIZONTAL",
    "DARKVERTICAL",
    "DARKHORIZONTAL",
    "DASHEDDOWNWARDDIAGONAL",
    "DASHEDUPWARDDIAGONAL",
    "DASHEDHORIZONTAL",
    "DASHEDVERTICAL",
    "SMALLCONFETTI",
    "LARGECONFETTI",
    "ZIGZAG",
    "WAVE",
    "DIAGONALBRICK",
    "HORIZONTALBRICK",
    "WEAVE",
    "PLAID",
    "DIVOT",
    "DOTTEDGRID",
    "DOTTEDDIAMOND",
    "SHINGLE",
    "TRELLIS",
    "SPHERE",
    "SMALLGRID",
    "SMALLCHECKERBOARD",
    "LARGECHECKERBOARD",
    "OUTLINEDDIAMOND",
    "SOLIDDIAMOND",
};

// A name's place in kHatchNames is its style number, so the table must keep the order of the
// HatchStyle values; a moved row would give its name another pattern.
Gdiplus::HatchStyle HatchStyleOfKeyword(VALUE keyword)
{
    const CString text = UpperKeyword(keyword);
    // Two styles have a second name.
    if (text == "DOWNWARDDIAGONAL")
        return Gdiplus::HatchStyleForwardDiagonal;
    if (text == "UPWARDDIAGONAL")
        return Gdiplus::HatchStyleBackwardDiagonal;
    // Starts at 1 because entry 0 is a null pointer and can't be compared as text. The text "0"
    // still gives horizontal, through the fallback at the end.
    for (int style = 1; style < Gdiplus::HatchStyleTotal; ++style) {
        CString number;
        number.Format("%d", style);
        // The whole text must match, so "5" is style 5, DIAGONALCROSS, while "05PERCENT" is the
        // name of style 6.
        if (text == kHatchNames[style] || text == number)
            return static_cast<Gdiplus::HatchStyle>(style);
    }
    // An unknown style isn't an error: the brush is still made, with horizontal lines.
    return Gdiplus::HatchStyleHorizontal;
}

// (style, foreground [, background]); the background only with exactly
// three arguments.
VALUE NewHatch(int argc, VALUE* argv, VALUE klass)
{
    DWORD fore = 0, back = 0;
    // The count is tested first, since argv[1] exists only with two or more arguments. The style
    // isn't checked, so a bad colour is what rejects the call.
    if (argc < 2 || !ColorOf(argv[1], fore))
        return Qnil;
    // A zero ARGB value has zero alpha, so without a usable background the gaps between the hatch
    // lines stay transparent.
    if (argc != 3 || !ColorOf(argv[2], back))
        back = 0;
    return NewBrush(klass, std::make_unique<Gdiplus::HatchBrush>(HatchStyleOfKeyword(argv[0]), Gdiplus::Color(fore),
                                                                 Gdiplus::Color(back)));
}

// Shared setup of the four brush classes. The caller must still define the singleton method new,
// as the class can't allocate objects by itself.
VALUE DefineNamedBrushClass(const char* name, DrawingClass which)
{
    const VALUE klass = DefineCopyClass(name, rb_cObject);
    // The handle is assigned through the returned reference, which lets code elsewhere look the
    // class up by its DrawingClass value.
    DrawingClassHandle(which) = klass;
    // Without an allocator, Ruby's allocate raises, so a script can't get an object with no brush
    // inside.
    rb_undef_alloc_func(klass);
    return klass;
}

} // namespace

namespace qmruby {

void DefineLinearGradientBrushClass(CRubyClassHandles& /*classes*/)
{
    using G = Gdiplus::LinearGradientBrush;
    const VALUE klass = DefineNamedBrushClass("LinearGradientBrush", DrawingClass::LinearGradientBrush);
    // Replaces Class#new, whose result would be a new object in every case; this one can return
    // nil. No initialize runs.
    rb_define_singleton_method(klass, "new", NewLinearGradient, 5);
    DefineBlends<G>(klass);
    rb_define_method(klass, "setWrapMode", SetLinearWrapMode, 1);
    DefineTransforms<G>(klass);
}

// The one brush class here with surround colours, a centre and focus scales; it shares blends with
// the linear gradient, and transforms with that and the texture.
void DefinePathGradientBrushClass(CRubyClassHandles& /*classes*/)
{
    using G = Gdiplus::PathGradientBrush;
    const VALUE klass = DefineNamedBrushClass("PathGradientBrush", DrawingClass::PathGradientBrush);
    rb_define_singleton_method(klass, "new", NewPathGradient, 1);
    DefineBlends<G>(klass);
    // The same Ruby name as on the other two classes, but bound to a function with its own
    // fallback mode.
    rb_define_method(klass, "setWrapMode", SetPathWrapMode, 1);
    rb_define_method(klass, "setSurroundColors", SetSurroundColors, 1);
    rb_define_method(klass, "setCenterColor", SetCenterColor, 1);
    rb_define_method(klass, "setCenterPoint", SetCenterPoint, 2);
    rb_define_method(klass, "setFocusScales", SetFocusScales, 2);
    DefineTransforms<G>(klass);
}

// Registers transforms but no blends.
void DefineTextureBrushClass(CRubyClassHandles& /*classes*/)
{
    const VALUE klass = DefineNamedBrushClass("TextureBrush", DrawingClass::TextureBrush);
    rb_define_singleton_method(klass, "new", NewTexture, 1);
    rb_define_method(klass, "setWrapMode", SetTextureWrapMode, 1);
    DefineTransforms<Gdiplus::TextureBrush>(klass);
}

// Defines nothing but new, so a script can't change a hatch brush after making it, and BrushKind
// needs no entry for it.
void DefineHatchBrushClass(CRubyClassHandles& /*classes*/)
{
    const VALUE klass = DefineNamedBrushClass("HatchBrush", DrawingClass::HatchBrush);
    // An arity of -1 hands over however many arguments were given, so too few give nil from
    // NewHatch where a fixed arity would raise ArgumentError.
    rb_define_singleton_method(klass, "new", NewHatch, -1);
}

} // namespace qmruby
