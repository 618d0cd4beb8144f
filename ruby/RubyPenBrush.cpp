// The Ruby classes Pen and Brush (a solid brush). Both marshal themselves
// as short texts of colour fields, which the Ruby component's saved state
// holds: those texts are a stored format.

#include "engine/TextUtils.h"
#include "platform/Gdiplus.h"
#include "ruby/RubyClasses.h"
#include "ruby/RubyConvert.h"
#include "ruby/RubyCopyScope.h"
#include "ruby/RubyDrawingClasses.h"

#include <cstdio>
#include <cstdlib>

using namespace qmruby;

namespace {

using Gdiplus::Color;

// The alpha byte is the top one, so a plain 0 would be fully transparent. New pens and brushes
// start with this value, and initialize falls back to it.
constexpr DWORD kOpaqueBlack = 0xFF000000;

// rb_raise does not return, so the dereference is reached only with a pen in hand.
Gdiplus::Pen& PenOfSelf(VALUE self)
{
    Gdiplus::Pen* pen = DrawingObjectOf<Gdiplus::Pen>(self);
    if (!pen)
        rb_raise(rb_eTypeError, "wrong argument type (no pen)");
    return *pen;
}

// Asks for the base class Brush because AllocateBrush and LoadBrush wrap their object under that
// type. The GetType test is what makes the downcast valid: a brush of another kind raises instead.
Gdiplus::SolidBrush& BrushOfSelf(VALUE self)
{
    auto* brush = DrawingObjectOf<Gdiplus::Brush>(self);
    if (!brush || brush->GetType() != Gdiplus::BrushTypeSolidColor)
        rb_raise(rb_eTypeError, "wrong argument type (no brush)");
    return static_cast<Gdiplus::SolidBrush&>(*brush);
}

// The result of ColorOf is ignored on purpose here: when it leaves argb alone, the fallback
// stands. The colour setters test the result instead, and so keep the present colour.
DWORD ColourOr(VALUE value, DWORD fallback)
{
    DWORD argb = fallback;
    ColorOf(value, argb);
    return argb;
}

// The pen's colour, black for a pen filled by a gradient, hatch or texture.
DWORD PenColour(const Gdiplus::Pen& pen)
{
    if (pen.GetBrush() && pen.GetBrush()->GetType() != Gdiplus::BrushTypeSolidColor)
        return kOpaqueBlack;
    Color colour;
    pen.GetColor(&colour);
    return colour.GetValue();
}

// "a:r:g:b" as the stored texts give it: four fields, each the leading
// integer of its part taken modulo 256; text is what is left after them.
DWORD TakeArgb(CString& text)
{
    // Each pass moves the earlier fields up a byte, so the first one ends as alpha.
    // "255:300:0:16:2.5" gives 0xFF2C0010, as 300 & 0xFF is 44 (0x2C), and leaves "2.5" in text.
    // An empty field counts as 0, since atoi finds no digits.
    DWORD argb = 0;
    for (int i = 0; i < 4; ++i)
        argb = argb << 8 | (static_cast<DWORD>(std::atoi(CutHead(text, ":").GetString())) & 0xFF);
    return argb;
}

// The inverse of TakeArgb: 0xFF102030 becomes "255:16:32:48". Alpha needs no mask because nothing
// lies above it in a DWORD.
CString ArgbFields(DWORD argb)
{
    CString text;
    text.Format("%d:%d:%d:%d", static_cast<int>(argb >> 24), static_cast<int>(argb >> 16 & 0xFF),
                static_cast<int>(argb >> 8 & 0xFF), static_cast<int>(argb & 0xFF));
    return text;
}

// ---- Pen -------------------------------------------------------------------------------

const KeywordRow kDashStyles[] = {
    {"1", Gdiplus::DashStyleDash},       {"DASH", Gdiplus::DashStyleDash},
    {"2", Gdiplus::DashStyleDot},        {"DOT", Gdiplus::DashStyleDot},
    {"3", Gdiplus::DashStyleDashDot},    {"DASHDOT", Gdiplus::DashStyleDashDot},
    {"4", Gdiplus::DashStyleDashDotDot}, {"DASHDOTDOT", Gdiplus::DashStyleDashDotDot},
};

// Start and end caps; the custom cap is an end cap only.
const KeywordRow kLineCaps[] = {
    {"1", Gdiplus::LineCapSquare},         {"SQUARE", Gdiplus::LineCapSquare},
    {"2", Gdiplus::LineCapRound},          {"ROUND", Gdiplus::LineCapRound},
    {"3", Gdiplus::LineCapTriangle},       {"TRIANGLE", Gdiplus::LineCapTriangle},
    {"16", Gdiplus::LineCapNoAnchor},      {"NOANCHOR", Gdiplus::LineCapNoAnchor},
    {"17", Gdiplus::LineCapSquareAnchor},  {"SQUAREANCHOR", Gdiplus::LineCapSquareAnchor},
    {"18", Gdiplus::LineCapRoundAnchor},   {"ROUNDANCHOR", Gdiplus::LineCapRoundAnchor},
    {"19", Gdiplus::LineCapDiamondAnchor}, {"DIAMONDANCHOR", Gdiplus::LineCapDiamondAnchor},
    {"20", Gdiplus::LineCapArrowAnchor},   {"ARROWANCHOR", Gdiplus::LineCapArrowAnchor},
    {"255", Gdiplus::LineCapCustom},       {"CUSTOM", Gdiplus::LineCapCustom},
};

// A keyword without a row here, SQUARE for instance, ends as the flat cap that SetDashCap passes
// as its fallback. Rows must be in upper case, as the keyword is raised to it before the search.
const KeywordRow kDashCaps[] = {
    {"2", Gdiplus::DashCapRound},
    {"ROUND", Gdiplus::DashCapRound},
    {"3", Gdiplus::DashCapTriangle},
    {"TRIANGLE", Gdiplus::DashCapTriangle},
};

// Ruby allocates before it calls initialize, and dup calls initialize_copy without initialize.
// Making the native pen here means both find one to change.
VALUE AllocatePen(VALUE klass)
{
    return WrapDrawing(klass, std::make_unique<Gdiplus::Pen>(Color(kOpaqueBlack), 1.0f));
}

// ([colour [, width]]).
VALUE InitializePen(int argc, VALUE* argv, VALUE self)
{
    // Registered with arity -1, so Ruby does not check the number of arguments: missing ones get
    // defaults here and those after the second are ignored.
    Gdiplus::Pen& pen = PenOfSelf(self);
    pen.SetColor(Color(ColourOr(argc >= 1 ? argv[0] : Qnil, kOpaqueBlack)));
    pen.SetWidth(argc >= 2 ? RubyToFloatScaled(argv[1], 1) : 1.0f);
    return self;
}

// dup and clone call these with a source of the same class; a direct call
// could hand any object, whose native data is no pen or brush.
void CheckCopySource(VALUE source, DrawingClass which, const char* name)
{
    // Subclasses of the registered class pass too. The handle compared with is the one stored by
    // DefinePenClass or DefineBrushClass.
    if (!RTEST(rb_obj_is_kind_of(source, DrawingClassHandle(which))))
        rb_raise(rb_eTypeError, "wrong argument type (expected %s)", name);
}

// Carries over colour and width, the same two properties DumpPen stores; dash style, caps, join,
// alignment and transform stay as self has them. The source's class is checked before its native
// data is read as a pen.
VALUE CopyPen(VALUE self, VALUE source)
{
    CheckCopySource(source, DrawingClass::Pen, "Pen");
    const Gdiplus::Pen& from = PenOfSelf(source);
    Gdiplus::Pen& pen = PenOfSelf(self);
    pen.SetColor(Color(PenColour(from)));
    pen.SetWidth(from.GetWidth());
    return self;
}

// Marshal calls this with its depth limit, which is unused because the text has no nested objects.
// An opaque red pen of width 2.5 gives "255:255:0:0:2.500000". Field order and separator must stay
// in step with LoadPen, or saved states no longer load.
VALUE DumpPen(VALUE self, VALUE /*depth*/)
{
    const Gdiplus::Pen& pen = PenOfSelf(self);
    CString text = ArgbFields(PenColour(pen));
    text.AppendFormat(":%f", static_cast<double>(pen.GetWidth()));
    return ToRubyString(text);
}

// Called on the class, without allocate or initialize, so it builds and wraps the pen itself.
// rb_string_value_cstr raises for a value that is no string or holds a null byte, and does so
// before a pen exists.
VALUE LoadPen(VALUE klass, VALUE stored)
{
    CString text(rb_string_value_cstr(&stored));
    // Must come before the width is read: it takes the four colour fields off the front, so that
    // atof sees only the fifth. If nothing is left, atof gives a width of 0.
    const DWORD argb = TakeArgb(text);
    const auto width = static_cast<Gdiplus::REAL>(std::atof(text.GetString()));
    return WrapDrawing(klass, std::make_unique<Gdiplus::Pen>(Color(argb), width));
}

// rb_num2dbl raises a TypeError for nil or a string, in which case the pen keeps its width.
VALUE SetPenWidth(VALUE self, VALUE width)
{
    PenOfSelf(self).SetWidth(static_cast<Gdiplus::REAL>(rb_num2dbl(width)));
    return Qnil;
}

// The width is held in single precision, so a width set as 0.1 reads back as about 0.1000000015.
VALUE GetPenWidth(VALUE self)
{
    return rb_float_new(PenOfSelf(self).GetWidth());
}

// A value that is no colour leaves the pen as it was, whereas initialize would turn it black.
VALUE SetPenColor(VALUE self, VALUE colour)
{
    Gdiplus::Pen& pen = PenOfSelf(self);
    if (DWORD argb = 0; ColorOf(colour, argb))
        pen.SetColor(Color(argb));
    return Qnil;
}

// After a gradient, hatch or texture brush the pen has no single colour, so PenColour, and with it
// dup and _dump, answers opaque black.
VALUE SetPenBrush(VALUE self, VALUE value)
{
    // Looked up before the converter is built: a raise leaves by a long jump, which would skip the
    // converter's destructor.
    Gdiplus::Pen& pen = PenOfSelf(self);
    const CRubyBrushPen converted(value, 1);
    if (converted.Brush())
        pen.SetBrush(converted.Brush());
    return Qnil;
}

// The number and the word are equal: "3" and "DASHDOT" both give dash-dot. Any keyword without a
// row gives a solid line, which is also the way to take dashes off again.
VALUE SetDashStyle(VALUE self, VALUE keyword)
{
    PenOfSelf(self).SetDashStyle(
        static_cast<Gdiplus::DashStyle>(KeywordValue(UpperKeyword(keyword), kDashStyles, Gdiplus::DashStyleSolid)));
    return Qnil;
}

// Anything but the two inset keywords centres the stroke on the path, so a misspelt keyword resets
// the alignment.
VALUE SetPenAlignment(VALUE self, VALUE keyword)
{
    const CString text = UpperKeyword(keyword);
    const bool inset = text == "1" || text == "INSET";
    PenOfSelf(self).SetAlignment(inset ? Gdiplus::PenAlignmentInset : Gdiplus::PenAlignmentCenter);
    return Qnil;
}

// The fallback 0 is LineCapFlat. CUSTOM shares the table with the other caps, so the start cap has
// to filter it out here: "255" gives flat for setStartCap and the custom cap for setEndCap.
Gdiplus::LineCap LineCapOfKeyword(VALUE keyword, bool customAllowed)
{
    const auto cap = static_cast<Gdiplus::LineCap>(KeywordValue(UpperKeyword(keyword), kLineCaps, 0));
    return cap == Gdiplus::LineCapCustom && !customAllowed ? Gdiplus::LineCapFlat : cap;
}

VALUE SetStartCap(VALUE self, VALUE keyword)
{
    PenOfSelf(self).SetStartCap(LineCapOfKeyword(keyword, false));
    return Qnil;
}

VALUE SetEndCap(VALUE self, VALUE keyword)
{
    PenOfSelf(self).SetEndCap(LineCapOfKeyword(keyword, true));
    return Qnil;
}

// When LineCapOf yields null, the pen keeps the start cap it had.
VALUE SetCustomStartCap(VALUE self, VALUE cap)
{
    Gdiplus::Pen& pen = PenOfSelf(self);
    if (const Gdiplus::CustomLineCap* lineCap = LineCapOf(cap))
        pen.SetCustomStartCap(lineCap);
    return Qnil;
}

VALUE SetCustomEndCap(VALUE self, VALUE cap)
{
    Gdiplus::Pen& pen = PenOfSelf(self);
    if (const Gdiplus::CustomLineCap* lineCap = LineCapOf(cap))
        pen.SetCustomEndCap(lineCap);
    return Qnil;
}

VALUE SetDashCap(VALUE self, VALUE keyword)
{
    PenOfSelf(self).SetDashCap(
        static_cast<Gdiplus::DashCap>(KeywordValue(UpperKeyword(keyword), kDashCaps, Gdiplus::DashCapFlat)));
    return Qnil;
}

VALUE SetLineJoin(VALUE self, VALUE keyword)
{
    PenOfSelf(self).SetLineJoin(static_cast<Gdiplus::LineJoin>(LineJoinOfKeyword(keyword)));
    return Qnil;
}

// The limit is a ratio of miter length to pen width, not a length.
VALUE SetMiterLimit(VALUE self, VALUE limit)
{
    PenOfSelf(self).SetMiterLimit(RubyToFloatScaled(limit, 1));
    return Qnil;
}

// Scaling adds to the transform the pen already has: scaling by 2 twice gives 4. Only
// resetTransform brings it back to the identity.
VALUE ScalePenTransform(VALUE self, VALUE sx, VALUE sy)
{
    PenOfSelf(self).ScaleTransform(RubyToFloatScaled(sx, 1), RubyToFloatScaled(sy, 1));
    return Qnil;
}

VALUE ResetPenTransform(VALUE self)
{
    PenOfSelf(self).ResetTransform();
    return Qnil;
}

// ---- Brush -----------------------------------------------------------------------------

VALUE AllocateBrush(VALUE klass)
{
    // The explicit template argument stores the object as a Brush, the type BrushOfSelf asks for;
    // deduction would give SolidBrush.
    return WrapDrawing<Gdiplus::Brush>(klass, std::make_unique<Gdiplus::SolidBrush>(Color(kOpaqueBlack)));
}

VALUE InitializeBrush(int argc, VALUE* argv, VALUE self)
{
    BrushOfSelf(self).SetColor(Color(ColourOr(argc >= 1 ? argv[0] : Qnil, kOpaqueBlack)));
    return self;
}

DWORD BrushColour(const Gdiplus::SolidBrush& brush)
{
    Color colour;
    brush.GetColor(&colour);
    return colour.GetValue();
}

// The colour is all the state a solid brush has, so copying it, like dumping it, loses nothing.
VALUE CopyBrush(VALUE self, VALUE source)
{
    CheckCopySource(source, DrawingClass::Brush, "Brush");
    BrushOfSelf(self).SetColor(Color(BrushColour(BrushOfSelf(source))));
    return self;
}

VALUE SetBrushColor(VALUE self, VALUE colour)
{
    Gdiplus::SolidBrush& brush = BrushOfSelf(self);
    if (DWORD argb = 0; ColorOf(colour, argb))
        brush.SetColor(Color(argb));
    return Qnil;
}

// The colour fields alone: an opaque red brush gives "255:255:0:0". LoadBrush reads the same four
// back.
VALUE DumpBrush(VALUE self, VALUE /*depth*/)
{
    return ToRubyString(ArgbFields(BrushColour(BrushOfSelf(self))));
}

VALUE LoadBrush(VALUE klass, VALUE stored)
{
    CString text(rb_string_value_cstr(&stored));
    return WrapDrawing<Gdiplus::Brush>(klass, std::make_unique<Gdiplus::SolidBrush>(Color(TakeArgb(text))));
}

} // namespace

namespace qmruby {

void DefinePenClass(CRubyClassHandles& /*classes*/)
{
    const VALUE pen = DefineCopyClass("Pen", rb_cObject);
    // CheckCopySource compares with this handle, so it must be set before a pen can be copied.
    DrawingClassHandle(DrawingClass::Pen) = pen;
    rb_define_alloc_func(pen, AllocatePen);
    rb_define_method(pen, "initialize", InitializePen, -1);
    rb_define_method(pen, "initialize_copy", CopyPen, 1);
    // Marshal finds this pair by name: _dump on the object when saving, _load on the class when
    // loading. Renaming either breaks stored states.
    rb_define_method(pen, "_dump", DumpPen, 1);
    rb_define_singleton_method(pen, "_load", LoadPen, 1);
    rb_define_method(pen, "setWidth", SetPenWidth, 1);
    rb_define_method(pen, "getWidth", GetPenWidth, 0);
    rb_define_method(pen, "setColor", SetPenColor, 1);
    rb_define_method(pen, "setBrush", SetPenBrush, 1);
    rb_define_method(pen, "setDashStyle", SetDashStyle, 1);
    rb_define_method(pen, "setAlignment", SetPenAlignment, 1);
    rb_define_method(pen, "setStartCap", SetStartCap, 1);
    rb_define_method(pen, "setEndCap", SetEndCap, 1);
    rb_define_method(pen, "setCustomStartCap", SetCustomStartCap, 1);
    rb_define_method(pen, "setCustomEndCap", SetCustomEndCap, 1);
    rb_define_method(pen, "setDashCap", SetDashCap, 1);
    rb_define_method(pen, "setLineJoin", SetLineJoin, 1);
    rb_define_method(pen, "setMiterLimit", SetMiterLimit, 1);
    rb_define_method(pen, "scaleTransform", ScalePenTransform, 2);
    rb_define_method(pen, "resetTransform", ResetPenTransform, 0);
}

void DefineBrushClass(CRubyClassHandles& /*classes*/)
{
    const VALUE brush = DefineCopyClass("Brush", rb_cObject);
    // Needed by CheckCopySource, as for Pen.
    DrawingClassHandle(DrawingClass::Brush) = brush;
    rb_define_alloc_func(brush, AllocateBrush);
    rb_define_method(brush, "initialize", InitializeBrush, -1);
    rb_define_method(brush, "initialize_copy", CopyBrush, 1);
    rb_define_method(brush, "setColor", SetBrushColor, 1);
    rb_define_method(brush, "_dump", DumpBrush, 1);
    rb_define_singleton_method(brush, "_load", LoadBrush, 1);
}

} // namespace qmruby
