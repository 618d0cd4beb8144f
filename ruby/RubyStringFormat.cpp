// The Ruby classes StringFormat (how text lies in its rectangle) and
// CustomLineCap (a line end made of a path). A string format marshals
// itself as "flags:alignment:line alignment", a stored format.

#include "engine/TextUtils.h"
#include "platform/Gdiplus.h"
#include "ruby/RubyConvert.h"
#include "ruby/RubyCopyScope.h"
#include "ruby/RubyDrawingClasses.h"

#include <cstdlib>

using namespace qmruby;

namespace {

// Gives the native format behind a Ruby receiver. When there is none, rb_raise leaves the function
// with a TypeError and does not return, so callers use the reference without a check of their own.
Gdiplus::StringFormat& FormatOfSelf(VALUE self)
{
    auto* format = DrawingObjectOf<Gdiplus::StringFormat>(self);
    if (!format)
        rb_raise(rb_eTypeError, "wrong argument type (no string format)");
    return *format;
}

// Each row's flag is set when any of its texts is part of the keywords.
constexpr struct {
    // Places a row does not fill are null pointers, which Contains treats as no match; the "vert"
    // row, for one, has three of them.
    const char* texts[4];
    int flag;
} kFormatFlags[] = {
    {{"righttoleft", "right2left", "rtol", "r2l"}, Gdiplus::StringFormatFlagsDirectionRightToLeft},
    {{"vert"}, Gdiplus::StringFormatFlagsDirectionVertical},
    {{"blackbox", "nofit"}, Gdiplus::StringFormatFlagsNoFitBlackBox},
    {{"control", "format", "unicode"}, Gdiplus::StringFormatFlagsDisplayFormatControl},
    {{"nofont", "fallback", "fontfall"}, Gdiplus::StringFormatFlagsNoFontFallback},
    {{"meas", "trail"}, Gdiplus::StringFormatFlagsMeasureTrailingSpaces},
    {{"wrap"}, Gdiplus::StringFormatFlagsNoWrap},
    {{"line", "lim"}, Gdiplus::StringFormatFlagsLineLimit},
    {{"clip"}, Gdiplus::StringFormatFlagsNoClip},
};

// Horizontal alignment. A word that is not listed, such as "left" or "near", takes the 0 that
// AlignmentOf passes as its fallback, which is StringAlignmentNear.
const KeywordRow kAlignments[] = {
    {"center", Gdiplus::StringAlignmentCenter}, {"centre", Gdiplus::StringAlignmentCenter},
    {"middle", Gdiplus::StringAlignmentCenter}, {"1", Gdiplus::StringAlignmentCenter},
    {"far", Gdiplus::StringAlignmentFar},       {"right", Gdiplus::StringAlignmentFar},
    {"2", Gdiplus::StringAlignmentFar},
};

// Vertical alignment. It differs from kAlignments only in that "bottom" stands where "right" does,
// so the two tables should be changed together.
const KeywordRow kLineAlignments[] = {
    {"center", Gdiplus::StringAlignmentCenter}, {"centre", Gdiplus::StringAlignmentCenter},
    {"middle", Gdiplus::StringAlignmentCenter}, {"1", Gdiplus::StringAlignmentCenter},
    {"far", Gdiplus::StringAlignmentFar},       {"bottom", Gdiplus::StringAlignmentFar},
    {"2", Gdiplus::StringAlignmentFar},
};

// The null test lets the callers loop over the unfilled places of a kFormatFlags row. The search
// is case-sensitive, so the text has to be lower case already.
bool Contains(const CString& text, const char* part)
{
    return part && text.Find(part) >= 0;
}

// Looks for parts of words anywhere in the text, so the keywords need no particular separator or
// order. For example "vertical nowrap" contains "vert" and "wrap" and gives 2 | 4096 = 4098. A
// text without a known part gives 0.
int FlagsOfKeywords(const CString& text)
{
    int flags = 0;
    for (const auto& row : kFormatFlags)
        for (const char* part : row.texts)
            if (Contains(text, part))
                flags |= row.flag;
    return flags;
}

int TrimmingOfKeywords(const CString& text)
{
    // The path ellipsis is decided first and overrides the words tested below it.
    if (Contains(text, "path") || Contains(text, "mid") || Contains(text, "cent"))
        return Gdiplus::StringTrimmingEllipsisPath;
    const int cut = Contains(text, "char")   ? Gdiplus::StringTrimmingCharacter
                    : Contains(text, "word") ? Gdiplus::StringTrimmingWord
                                             : Gdiplus::StringTrimmingNone;
    // Without a word for an ellipsis the plain cut is the answer. With one, "word ellipsis" gives
    // EllipsisWord, while "dots" alone, whose cut is None, ends as EllipsisCharacter.
    if (!Contains(text, "ell") && !Contains(text, "dot"))
        return cut;
    return cut == Gdiplus::StringTrimmingWord ? Gdiplus::StringTrimmingEllipsisWord
                                              : Gdiplus::StringTrimmingEllipsisCharacter;
}

VALUE NewStringFormat(VALUE klass)
{
    return WrapDrawing(klass, std::make_unique<Gdiplus::StringFormat>(0, LANG_NEUTRAL));
}

VALUE SetFormatFlags(VALUE self, VALUE flags)
{
    Gdiplus::StringFormat& format = FormatOfSelf(self);
    // The new flags replace the earlier ones as a whole; nothing is merged with what the format
    // had. A Fixnum is taken as the library's own flag bits.
    format.SetFormatFlags(FIXNUM_P(flags) ? FIX2INT(flags) : FlagsOfKeywords(LowerKeyword(flags)));
    return Qnil;
}

// A Fixnum as it is, else a keyword of the table.
template <std::size_t N>
Gdiplus::StringAlignment AlignmentOf(VALUE keyword, const KeywordRow (&table)[N])
{
    return static_cast<Gdiplus::StringAlignment>(FIXNUM_P(keyword) ? FIX2INT(keyword)
                                                                   : KeywordValue(LowerKeyword(keyword), table, 0));
}

VALUE SetAlignment(VALUE self, VALUE keyword)
{
    FormatOfSelf(self).SetAlignment(AlignmentOf(keyword, kAlignments));
    return Qnil;
}

VALUE SetLineAlignment(VALUE self, VALUE keyword)
{
    FormatOfSelf(self).SetLineAlignment(AlignmentOf(keyword, kLineAlignments));
    return Qnil;
}

VALUE SetTrimming(VALUE self, VALUE keywords)
{
    Gdiplus::StringFormat& format = FormatOfSelf(self);
    const int value = FIXNUM_P(keywords) ? FIX2INT(keywords) : TrimmingOfKeywords(LowerKeyword(keywords));
    format.SetTrimming(static_cast<Gdiplus::StringTrimming>(value));
    return Qnil;
}

// Called by Marshal.dump, whose depth argument is not needed because the text is flat. A vertical,
// unwrapped format that is centred and far on the line gives "4098:1:2". The order of the fields
// must stay as LoadStringFormat reads it, or stored formats change their meaning.
VALUE DumpStringFormat(VALUE self, VALUE /*depth*/)
{
    const Gdiplus::StringFormat& format = FormatOfSelf(self);
    CString text;
    text.Format("%d:%d:%d", format.GetFormatFlags(), static_cast<int>(format.GetAlignment()),
                static_cast<int>(format.GetLineAlignment()));
    return ToRubyString(text);
}

VALUE LoadStringFormat(VALUE klass, VALUE stored)
{
    CString text(rb_string_value_cstr(&stored));
    // The three reads depend on their order, since each CutHead takes the next field off the front
    // of text. With "4098:1:2" they give 4098, 1 and 2. A field without digits reads as 0 through
    // atoi, which means no flags or near alignment.
    const int flags = std::atoi(CutHead(text, ":").GetString());
    const int alignment = std::atoi(CutHead(text, ":").GetString());
    const int lineAlignment = std::atoi(CutHead(text, ":").GetString());
    auto format = std::make_unique<Gdiplus::StringFormat>(flags, LANG_NEUTRAL);
    format->SetAlignment(static_cast<Gdiplus::StringAlignment>(alignment));
    format->SetLineAlignment(static_cast<Gdiplus::StringAlignment>(lineAlignment));
    return WrapDrawing(klass, std::move(format));
}

// ---- CustomLineCap ---------------------------------------------------------------------

Gdiplus::CustomLineCap& CapOfSelf(VALUE self)
{
    auto* cap = DrawingObjectOf<Gdiplus::CustomLineCap>(self);
    if (!cap)
        rb_raise(rb_eTypeError, "wrong argument type (no line cap)");
    return *cap;
}

// A fill path when the first argument is a path, else a stroke path when
// the second is.
VALUE NewLineCap(VALUE klass, VALUE fill, VALUE stroke, VALUE inset)
{
    // A path given as fill wins and the stroke argument is then not looked at, so the cap is never
    // built from two paths.
    const Gdiplus::GraphicsPath* fillPath = PathOf(fill);
    const Gdiplus::GraphicsPath* strokePath = fillPath ? nullptr : PathOf(stroke);
    return WrapDrawing(klass, std::make_unique<Gdiplus::CustomLineCap>(fillPath, strokePath, Gdiplus::LineCapFlat,
                                                                       RubyToFloatScaled(inset, 1)));
}

VALUE SetWidthScale(VALUE self, VALUE scale)
{
    CapOfSelf(self).SetWidthScale(RubyToFloatScaled(scale, 1));
    return Qnil;
}

// The table is in upper case to match UpperKeyword. Any keyword outside it ends as the flat cap.
Gdiplus::LineCap StrokeCapOfKeyword(VALUE keyword)
{
    static constexpr KeywordRow kStrokeCaps[] = {
        {"1", Gdiplus::LineCapSquare},    {"SQUARE", Gdiplus::LineCapSquare}, {"2", Gdiplus::LineCapRound},
        {"ROUND", Gdiplus::LineCapRound}, {"3", Gdiplus::LineCapTriangle},    {"TRIANGLE", Gdiplus::LineCapTriangle},
    };
    return static_cast<Gdiplus::LineCap>(KeywordValue(UpperKeyword(keyword), kStrokeCaps, Gdiplus::LineCapFlat));
}

VALUE SetStrokeCaps(VALUE self, VALUE start, VALUE end)
{
    CapOfSelf(self).SetStrokeCaps(StrokeCapOfKeyword(start), StrokeCapOfKeyword(end));
    return Qnil;
}

VALUE SetStrokeJoin(VALUE self, VALUE keyword)
{
    CapOfSelf(self).SetStrokeJoin(static_cast<Gdiplus::LineJoin>(LineJoinOfKeyword(keyword)));
    return Qnil;
}

} // namespace

namespace qmruby {

void DefineStringFormatClass(CRubyClassHandles& /*classes*/)
{
    const VALUE format = DefineCopyClass("StringFormat", rb_cObject);
    DrawingClassHandle(DrawingClass::StringFormat) = format;
    // Without an allocator, Ruby's allocate cannot make an object that has no native format behind
    // it. Instances come from the singleton methods "new" and "_load", which both wrap a finished
    // format.
    rb_undef_alloc_func(format);
    rb_define_singleton_method(format, "new", NewStringFormat, 0);
    rb_define_method(format, "setFlags", SetFormatFlags, 1);
    rb_define_method(format, "setAlignment", SetAlignment, 1);
    rb_define_method(format, "setLineAlignment", SetLineAlignment, 1);
    rb_define_method(format, "setTrimming", SetTrimming, 1);
    // Marshal looks for exactly the names "_dump" on the object and "_load" on the class; renaming
    // either breaks reading and writing of stored formats.
    rb_define_method(format, "_dump", DumpStringFormat, 1);
    rb_define_singleton_method(format, "_load", LoadStringFormat, 1);
}

void DefineCustomLineCapClass(CRubyClassHandles& /*classes*/)
{
    const VALUE cap = DefineCopyClass("CustomLineCap", rb_cObject);
    DrawingClassHandle(DrawingClass::CustomLineCap) = cap;
    // As with StringFormat, this leaves "new" as the way to an instance, so that a cap object has
    // its native cap from the start.
    rb_undef_alloc_func(cap);
    rb_define_singleton_method(cap, "new", NewLineCap, 3);
    rb_define_method(cap, "setWidthScale", SetWidthScale, 1);
    rb_define_method(cap, "setStrokeCaps", SetStrokeCaps, 2);
    rb_define_method(cap, "setStrokeJoin", SetStrokeJoin, 1);
}

} // namespace qmruby
