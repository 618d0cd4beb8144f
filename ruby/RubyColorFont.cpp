// The Ruby classes Color (one ARGB value) and Font (a font of the drawing
// layer, sized in pixels). Both marshal themselves as short texts, which
// the Ruby component's saved state holds: those texts are a stored format.

#include "engine/TextUtils.h"
#include "platform/Gdiplus.h"
#include "platform/Cp1252.h"
#include "platform/Utf16.h"
#include "ruby/RubyClasses.h"
#include "ruby/RubyConvert.h"
#include "ruby/RubyCopyScope.h"
#include "ruby/RubyHost.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace qmruby;

namespace {

// Both classes stay nil until their definers run, so DefineColorClass and DefineFontClass must
// come before NewColor, NewFont and the type checks in ColorOf and FontOf.
VALUE g_colorClass = Qnil;
VALUE g_fontClass = Qnil;

// ---- Color -----------------------------------------------------------------------------

constexpr DWORD kOpaqueBlack = 0xFF000000;

void FreeColor(void* data)
{
    delete static_cast<DWORD*>(data);
}

// The object is wrapped around a null pointer first and given its DWORD second, so a raise while
// Ruby allocates the object leaks nothing. The colour is opaque black until initialize, _load or a
// copy sets it.
VALUE AllocateColor(VALUE klass)
{
    const VALUE object = rb_data_object_wrap(klass, nullptr, nullptr, FreeColor);
    DATA_PTR(object) = new DWORD(kOpaqueBlack);
    return object;
}

// Raises TypeError for an object that is not T_DATA or has no colour. The reference points into
// storage owned by the Ruby object, so that object must stay alive while it is used.
DWORD& ArgbOf(VALUE self)
{
    Check_Type(self, T_DATA);
    auto* argb = static_cast<DWORD*>(DATA_PTR(self));
    if (!argb)
        rb_raise(rb_eTypeError, "wrong argument type (no colour)");
    return *argb;
}

// The low 8 bits of an Integer, a Float truncated, or anything that Ruby's
// integer conversion takes (TypeError for the rest).
DWORD LowByte(VALUE value)
{
    if (RB_FLOAT_TYPE_P(value)) {
        const double number = std::trunc(RFLOAT_VALUE(value));
        // NaN and the infinities have no integer value and become 0.
        if (!std::isfinite(number))
            return 0;
        // fmod brings the number between -255 and 255 first, so the cast is defined even for a
        // huge Float. 300.7 becomes 300 and then 44; -1.5 becomes -1 and then 255.
        return static_cast<DWORD>(static_cast<long long>(std::fmod(number, 256.0))) & 0xFF;
    }
    value = rb_to_int(value);
    unsigned char low = 0;
    // Packs just the lowest byte in two's complement, so an Integer of arbitrary size works
    // without a range error: 256 gives 0 and -1 gives 255. The overflow result is ignored on
    // purpose of keeping the low bits.
    rb_integer_pack(value, &low, 1, 1, 0, INTEGER_PACK_2COMP | INTEGER_PACK_LITTLE_ENDIAN);
    return low;
}

// Each part must be within 0 to 255, since higher bits would spill into the neighbouring channel.
// (255, 1, 2, 3) gives 0xFF010203.
DWORD Argb(DWORD a, DWORD r, DWORD g, DWORD b)
{
    return a << 24 | r << 16 | g << 8 | b;
}

// (), (grey), (alpha, grey), (red, green, blue), (alpha, red, green, blue).
VALUE SetArgb(int argc, VALUE* argv, VALUE self)
{
    // Checks the receiver before the arguments are converted. The value is not kept, because the
    // conversions may run Ruby code; the colour is looked up again for the write.
    ArgbOf(self);
    DWORD argb = kOpaqueBlack;
    if (argc == 1) {
        const DWORD grey = LowByte(argv[0]);
        argb = Argb(255, grey, grey, grey);
    } else if (argc == 2) {
        const DWORD alpha = LowByte(argv[0]), grey = LowByte(argv[1]);
        argb = Argb(alpha, grey, grey, grey);
    } else if (argc == 3) {
        argb = Argb(255, LowByte(argv[0]), LowByte(argv[1]), LowByte(argv[2]));
    } else if (argc >= 4) {
        // Arguments after the fourth are ignored.
        argb = Argb(LowByte(argv[0]), LowByte(argv[1]), LowByte(argv[2]), LowByte(argv[3]));
    }
    // Written only when every argument has been converted, so one that raises leaves the old
    // colour intact. Without arguments this sets opaque black.
    ArgbOf(self) = argb;
    return self;
}

VALUE DumpColor(VALUE self, VALUE /*level*/)
{
    const DWORD argb = ArgbOf(self);
    char text[32];
    // 0x80FF0010 gives "128:255:0:16". The longest text, four times 255, has 15 characters and
    // fits the buffer.
    std::snprintf(text, sizeof text, "%u:%u:%u:%u", static_cast<unsigned>(argb >> 24),
                  static_cast<unsigned>(argb >> 16 & 0xFF), static_cast<unsigned>(argb >> 8 & 0xFF),
                  static_cast<unsigned>(argb & 0xFF));
    return rb_str_new_cstr(text);
}

// "a:r:g:b": three fields up to a ':' (an absent ':' gives 0 and keeps the
// text), the fourth the rest; each field's leading integer, low 8 bits.
DWORD ParseColor(const char* text)
{
    DWORD parts[4] = {};
    for (int i = 0; i < 3; ++i) {
        const char* colon = std::strchr(text, ':');
        // Later rounds find no ':' either, so the remaining text goes to blue. "1:2" gives alpha
        // 1, red 0, green 0 and blue 2.
        if (!colon)
            continue;
        parts[i] = static_cast<DWORD>(LeadingInteger(text)) & 0xFF;
        text = colon + 1;
    }
    parts[3] = static_cast<DWORD>(LeadingInteger(text)) & 0xFF;
    return Argb(parts[0], parts[1], parts[2], parts[3]);
}

VALUE LoadColor(VALUE klass, VALUE text)
{
    const char* chars = rb_string_value_cstr(&text);
    // Parsed before the object is allocated, so the character pointer is no longer needed when the
    // allocation may start a collection.
    const DWORD argb = ParseColor(chars);
    // Allocates through AllocateColor without calling initialize; the colour is stored directly.
    const VALUE object = rb_obj_alloc(klass);
    ArgbOf(object) = argb;
    return object;
}

VALUE GetArgb(VALUE self)
{
    const DWORD argb = ArgbOf(self);
    return rb_ary_new_from_args(4, INT2FIX(argb >> 24), INT2FIX(argb >> 16 & 0xFF), INT2FIX(argb >> 8 & 0xFF),
                                INT2FIX(argb & 0xFF));
}

// Runs for dup and clone after AllocateColor has given the copy a DWORD of its own, so changing
// one colour later leaves the other alone.
VALUE CopyColor(VALUE self, VALUE other)
{
    ArgbOf(self) = ArgbOf(other);
    return self;
}

// ---- Font ------------------------------------------------------------------------------

constexpr const char* kDefaultFontFamily = "Arial Black";

struct CRubyFont {
    std::unique_ptr<Gdiplus::Font> font;
};

void FreeFont(void* data)
{
    delete static_cast<CRubyFont*>(data);
}

const CRubyFont* RubyFontOf(VALUE self)
{
    Check_Type(self, T_DATA);
    auto* font = static_cast<CRubyFont*>(DATA_PTR(self));
    if (!font)
        rb_raise(rb_eTypeError, "wrong argument type (no font)");
    return font;
}

// UnitPixel makes the size a number of pixels, which is also what DumpFont stores and LoadFont
// reads back.
std::unique_ptr<Gdiplus::Font> MakeFont(const CString& family, double size, int style)
{
    const std::u16string name = Cp1252ToUtf16(family);
    return std::make_unique<Gdiplus::Font>(name.c_str(), static_cast<Gdiplus::REAL>(size), style, Gdiplus::UnitPixel);
}

VALUE WrapFont(VALUE klass, std::unique_ptr<Gdiplus::Font> font)
{
    const VALUE object = rb_data_object_wrap(klass, nullptr, nullptr, FreeFont);
    DATA_PTR(object) = new CRubyFont{std::move(font)};
    return object;
}

// Accepts an Integer of style bits, a text that starts with a number other than 0, or a text with
// style words, tried in that order. "Bold Italic" gives 1 | 2 = 3, and so does "3".
int StyleOf(VALUE style)
{
    int number = 0;
    if (RubyIntegerToInt32(style, number))
        return number;
    CString text = RubyToCString(style);
    text.MakeLower();
    if (const int leading = LeadingInteger(text.GetString()); leading != 0)
        return leading;
    // Reached when the text has no leading number or that number is 0. Words are matched anywhere
    // in the lower-cased text and unknown ones are skipped; no match means a regular font.
    int bits = 0;
    if (text.Find("bold") >= 0)
        bits |= Gdiplus::FontStyleBold;
    if (text.Find("italic") >= 0)
        bits |= Gdiplus::FontStyleItalic;
    if (text.Find("underline") >= 0)
        bits |= Gdiplus::FontStyleUnderline;
    if (text.Find("strikeout") >= 0)
        bits |= Gdiplus::FontStyleStrikeout;
    return bits;
}

VALUE NewRubyFont(VALUE klass, VALUE family, VALUE size, VALUE style)
{
    // The type check and the number conversion may raise, so both come before the CString, whose
    // destructor a raise would skip.
    Check_Type(family, T_STRING);
    const double pixels = rb_num2dbl(size);
    const int styleBits = StyleOf(style);
    CString name(RSTRING_PTR(family), static_cast<int>(RSTRING_LEN(family)));
    if (name.IsEmpty())
        name = kDefaultFontFamily;
    return WrapFont(klass, MakeFont(name, pixels, styleBits));
}

CString FamilyName(const Gdiplus::Font& font)
{
    Gdiplus::FontFamily family;
    // 32 characters is LF_FACESIZE, the buffer length GetFamilyName expects.
    WCHAR name[32] = {};
    if (font.GetFamily(&family) != Gdiplus::Ok || family.GetFamilyName(name) != Gdiplus::Ok)
        return CString();
    return Utf16ToCp1252(std::u16string_view(name, Utf16Length(name)));
}

VALUE DumpFont(VALUE self, VALUE /*level*/)
{
    const CRubyFont* font = RubyFontOf(self);
    CString text = font->font ? FamilyName(*font->font) : CString();
    // A 12 pixel bold Arial gives "Arial:12.000000:1". Without a font the text is ":0.000000:0",
    // so both separators are there for LoadFont.
    text.AppendFormat(":%f:%d", font->font ? static_cast<double>(font->font->GetSize()) : 0.0,
                      font->font ? font->font->GetStyle() : 0);
    return ToRubyString(text);
}

// "family:size:style".
VALUE LoadFont(VALUE klass, VALUE textValue)
{
    const char* chars = rb_string_value_cstr(&textValue);
    CString text(chars);
    // Each CutHead takes the part before the ':' and leaves the rest in text, so the order of
    // these calls is the order of the fields. From "Arial:12.000000:1" the first leaves
    // "12.000000:1" and the second "1", which is the style.
    const CString family = CutHead(text, ":");
    const CString size = CutHead(text, ":");
    const double pixels = LeadingNumber(size.GetString());
    const int style = LeadingInteger(text.GetString());
    return WrapFont(klass, MakeFont(family, pixels, style));
}

} // namespace

namespace qmruby {

void DefineColorClass(CRubyClassHandles& classes)
{
    g_colorClass = DefineCopyClass("Color", rb_cObject);
    rb_define_method(g_colorClass, "_dump", DumpColor, 1);
    rb_define_singleton_method(g_colorClass, "_load", LoadColor, 1);
    rb_define_method(g_colorClass, "getARGB", GetArgb, 0);
    rb_define_method(g_colorClass, "setARGB", SetArgb, -1);
    rb_define_method(g_colorClass, "initialize_copy", CopyColor, 1);
    // Color.new and rb_obj_alloc in LoadColor both go through this allocator, so a Color object
    // has its DWORD before a method reaches it.
    rb_define_alloc_func(g_colorClass, AllocateColor);
    rb_define_method(g_colorClass, "initialize", SetArgb, -1);
    classes.color = g_colorClass;
}

void DefineFontClass(CRubyClassHandles& classes)
{
    g_fontClass = DefineCopyClass("Font", rb_cObject);
    // With no allocator a Font is made by new, _load or NewFont, all of which go through WrapFont.
    rb_undef_alloc_func(g_fontClass);
    rb_define_singleton_method(g_fontClass, "new", NewRubyFont, 3);
    rb_define_method(g_fontClass, "_dump", DumpFont, 1);
    rb_define_singleton_method(g_fontClass, "_load", LoadFont, 1);
    classes.font = g_fontClass;
}

// For the host: allocates and stores the value without running the Ruby initialize method.
VALUE NewColor(DWORD argb)
{
    const VALUE object = AllocateColor(g_colorClass);
    ArgbOf(object) = argb;
    return object;
}

// Unlike ArgbOf this does not raise: another kind of value gives false and leaves argb untouched,
// so the host can use it to test what a value is.
bool ColorOf(VALUE value, DWORD& argb)
{
    if (!IsDataOf(value, g_colorClass) || !DATA_PTR(value))
        return false;
    argb = *static_cast<const DWORD*>(DATA_PTR(value));
    return true;
}

VALUE NewFont(std::unique_ptr<Gdiplus::Font> font)
{
    return WrapFont(g_fontClass, std::move(font));
}

// Null for other values and for a Font object that holds no font. The Ruby object keeps ownership,
// so a caller that needs the font for longer has to copy it.
const Gdiplus::Font* FontOf(VALUE value)
{
    if (!IsDataOf(value, g_fontClass) || !DATA_PTR(value))
        return nullptr;
    return static_cast<const CRubyFont*>(DATA_PTR(value))->font.get();
}

} // namespace qmruby
