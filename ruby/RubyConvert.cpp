/*
 * Converts by testing a Ruby value's type before reading it, and builds Ruby Strings for the way
 * back. The integer readings all rest on RubyIntegerToInt64, and the point, rectangle and list
 * readers rest on the scalar ones, so a change there reaches them too. Ruby code that may raise
 * runs under protection in ProtectedToS and EvalRubyString; the singleton method functions call
 * Ruby directly, so an error there passes to their caller. The one state kept between calls is the
 * encoding pointer.
 */
#include "ruby/RubyConvert.h"

#include "ruby/RubyCopyScope.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace qmruby {

namespace {

// Applied after scaling, so it bounds the final coordinate: 1e7 at factor 20 gives 2e8 and is held
// at 1e8.
constexpr float kPointLimit = 1e8f;

float HeldWithin(float value, float limit)
{
    return std::clamp(value, -limit, limit);
}

// The range from tab to carriage return also takes in line feed, vertical tab and form feed. The
// terminating zero is in neither test, so the scan stops at the end of the text.
const char* SkipSpace(const char* text)
{
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    return text;
}

} // namespace

// The lookup happens at the first call, so the interpreter must be running by then.
rb_encoding* Windows1252()
{
    static rb_encoding* const encoding = rb_enc_find("windows-1252");
    return encoding;
}

// Passes the length along, so a zero byte inside the text does not cut the Ruby String short.
VALUE ToRubyString(const CString& text)
{
    return ToRubyStringN(text.GetString(), text.GetLength());
}

VALUE ToRubyStringN(const char* bytes, long length)
{
    return rb_enc_str_new(bytes, length, Windows1252());
}

// Has the signature rb_protect asks for. Called directly, it lets an error from to_s escape.
VALUE RubyCallToS(VALUE value)
{
    return rb_funcall(value, rb_intern("to_s"), 0);
}

bool ProtectedToS(VALUE value, CString& text)
{
    int state = 0;
    VALUE result = rb_protect(RubyCallToS, value, &state);
    // rb_funcall does not check what to_s returns, so an answer that is no String counts as a
    // failure too.
    if (state != 0 || !RB_TYPE_P(result, T_STRING)) {
        ClearPendingError();
        text.Empty();
        return false;
    }
    text = CString(RSTRING_PTR(result)); // up to the first zero byte
    // Keeps the String reachable while its bytes are copied through a raw pointer the collector
    // cannot see.
    RB_GC_GUARD(result);
    return true;
}

CString RubyToCString(VALUE value)
{
    // Tested first because to_s would turn false into "false", and because Qundef is no object
    // that can take a method call.
    if (NIL_P(value) || value == Qfalse || value == Qundef)
        return CString();
    if (RB_TYPE_P(value, T_STRING))
        return CString(RSTRING_PTR(value));
    if (RB_SYMBOL_P(value)) {
        const VALUE name = rb_sym2str(value);
        return CString(RSTRING_PTR(name), static_cast<int>(RSTRING_LEN(name)));
    }
    CString text;
    // The result can be ignored: text is already empty on failure.
    ProtectedToS(value, text);
    return text;
}

// result is written only when the answer is true, so a caller's default survives a false one.
bool RubyIntegerToInt64(VALUE value, long long& result)
{
    if (FIXNUM_P(value)) {
        result = FIX2LONG(value);
        return true;
    }
    if (!RB_TYPE_P(value, T_BIGNUM))
        return false;
    // One two's complement word in native byte order is the layout of a long long itself, so
    // packed needs no further conversion.
    long long packed = 0;
    const int sign = rb_integer_pack(value, &packed, 1, sizeof packed, 0,
                                     INTEGER_PACK_2COMP | INTEGER_PACK_NATIVE_BYTE_ORDER | INTEGER_PACK_LSWORD_FIRST);
    if (sign == 2 || sign == -2)
        return false; // does not fit
    result = packed;
    return true;
}

bool RubyIntegerToInt32(VALUE value, int& result)
{
    long long wide = 0;
    // The 64-bit reading comes first so that the range can be checked before narrowing: 2147483648
    // is one above INT_MAX and gives false.
    if (!RubyIntegerToInt64(value, wide) || wide < INT_MIN || wide > INT_MAX)
        return false;
    result = static_cast<int>(wide);
    return true;
}

// Texts are not parsed: the String "3" gives 0.0. An Integer beyond 2^53 may be rounded to a
// neighbouring double.
double RubyToDouble(VALUE value)
{
    if (RB_FLOAT_TYPE_P(value))
        return RFLOAT_VALUE(value);
    long long integer = 0;
    if (RubyIntegerToInt64(value, integer))
        return static_cast<double>(integer);
    return 0.0;
}

// Narrows to float before multiplying, so the product is a single-precision one: the Integer 3 at
// factor 0.5 gives 1.5.
float RubyToFloatScaled(VALUE value, float factor)
{
    if (RB_FLOAT_TYPE_P(value))
        return static_cast<float>(RFLOAT_VALUE(value)) * factor;
    long long integer = 0;
    if (RubyIntegerToInt64(value, integer))
        return static_cast<float>(integer) * factor;
    return 0.0f;
}

int RubyToInt(VALUE value)
{
    int integer = 0;
    if (RubyIntegerToInt32(value, integer))
        return integer;
    if (RB_FLOAT_TYPE_P(value)) {
        const double number = std::trunc(RFLOAT_VALUE(value));
        // NaN has to go before the clamp, which would pass it through to a cast with no defined
        // result. Infinities are held at the limits.
        if (std::isnan(number))
            return 0;
        return static_cast<int>(std::clamp(number, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
    }
    return 0;
}

bool RubyToPoint(PointF& point, VALUE value, float factor)
{
    // On false the point keeps what it held.
    if (!RB_TYPE_P(value, T_ARRAY) || RARRAY_LEN(value) < 2)
        return false;
    point.X = HeldWithin(RubyToFloatScaled(rb_ary_entry(value, 0), factor), kPointLimit);
    point.Y = HeldWithin(RubyToFloatScaled(rb_ary_entry(value, 1), factor), kPointLimit);
    return true;
}

int RubyToPointArray(std::unique_ptr<PointF[]>& points, VALUE value, float factor)
{
    // Dropped first, so that no early return leaves the caller with points from a former call.
    points.reset();
    if (!RB_TYPE_P(value, T_ARRAY) || RARRAY_LEN(value) == 0 || !RB_TYPE_P(rb_ary_entry(value, 0), T_ARRAY))
        return 0;
    const long count = RARRAY_LEN(value);
    auto made = std::make_unique<PointF[]>(static_cast<std::size_t>(count));
    int stored = 0;
    for (long i = 0; i < count; ++i) {
        PointF point;
        // Rejected elements leave no gap: [[0, 0], 5, [2, 3]] at factor 2 stores (0, 0) and (4, 6)
        // and returns 2. The buffer has room for three, so callers must go by the returned count.
        if (RubyToPoint(point, rb_ary_entry(value, i), factor))
            made[stored++] = point;
    }
    if (stored > 0)
        points = std::move(made);
    return stored;
}

// The factor applies to the size as well as the position: [1, 2, 3, 4] at factor 2 gives 2, 4, 6,
// 8.
bool RubyToRect(RectF& rect, VALUE value, float factor)
{
    if (!RB_TYPE_P(value, T_ARRAY) || RARRAY_LEN(value) < 4)
        return false;
    rect.X = RubyToFloatScaled(rb_ary_entry(value, 0), factor);
    rect.Y = RubyToFloatScaled(rb_ary_entry(value, 1), factor);
    rect.Width = RubyToFloatScaled(rb_ary_entry(value, 2), factor);
    rect.Height = RubyToFloatScaled(rb_ary_entry(value, 3), factor);
    return true;
}

// ["12px", true, 3.9, nil] gives 12, 1, 3, 0. An empty Array gives true and an empty vector, while
// a value that is no Array leaves the vector as it was.
bool RubyToIntVector(std::vector<int>& result, VALUE value)
{
    if (!RB_TYPE_P(value, T_ARRAY))
        return false;
    result.clear();
    const long count = RARRAY_LEN(value);
    for (long i = 0; i < count; ++i) {
        const VALUE element = rb_ary_entry(value, i);
        if (RB_TYPE_P(element, T_STRING))
            result.push_back(LeadingInteger(RSTRING_PTR(element)));
        else if (element == Qtrue)
            result.push_back(1);
        else
            result.push_back(RubyToInt(element));
    }
    return true;
}

// rb_obj_class skips singleton classes, so an object with methods of its own still matches, but an
// instance of a subclass does not.
bool IsInstanceOf(VALUE value, VALUE rubyClass)
{
    return !NIL_P(rubyClass) && rb_obj_class(value) == rubyClass;
}

// The T_DATA test lets callers use DATA_PTR after a true answer, as IsDrawingObject does.
bool IsDataOf(VALUE value, VALUE rubyClass)
{
    return !RB_SPECIAL_CONST_P(value) && RB_TYPE_P(value, T_DATA) && !NIL_P(rubyClass)
           && rb_obj_class(value) == rubyClass;
}

VALUE EvalRubyString(const CString& code, int& state)
{
    const CString source = CString("#encoding:Windows-1252\n") + code;
    state = 0;
    return EvalInCopyScope(source.GetString(), state);
}

// Appends to names without clearing it.
void GetSingletonMethodNames(VALUE object, std::vector<CString>& names)
{
    const VALUE list = rb_obj_singleton_methods(0, nullptr, object);
    const long count = RARRAY_LEN(list);
    for (long i = 0; i < count; ++i) {
        const VALUE name = rb_sym2str(rb_ary_entry(list, i));
        names.emplace_back(RSTRING_PTR(name), static_cast<int>(RSTRING_LEN(name)));
    }
}

// Undefining blocks the lookup at the singleton class, so methods that come from an extended
// module stop answering as well, while the module itself keeps them.
void UndefineSingletonMethodsExcept(VALUE object, const std::vector<CString>& keep)
{
    const VALUE list = rb_obj_singleton_methods(0, nullptr, object);
    const VALUE singleton = rb_singleton_class(object);
    for (long i = 0; i < RARRAY_LEN(list); ++i) {
        // Each method goes by its own symbol: its name, interned again from
        // the bytes, would be another symbol when it holds a byte outside
        // ASCII (the code's encoding is Windows-1252), and undefining that
        // one raises.
        const VALUE symbol = rb_ary_entry(list, i);
        const VALUE name = rb_sym2str(symbol);
        if (std::find(keep.begin(), keep.end(), CString(RSTRING_PTR(name), static_cast<int>(RSTRING_LEN(name))))
            == keep.end())
            rb_undef(singleton, rb_sym2id(symbol));
    }
}

// strtoll stops at its own limits on overflow, so "99999999999999999999" still ends at INT_MAX.
// "12px" gives 12, and a text without digits gives 0.
int LeadingInteger(const char* text)
{
    // atoi's reading, held within the 32-bit range.
    const long long value = std::strtoll(text, nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// The blanks and the sign are taken by hand because from_chars skips no blanks and accepts no
// plus: " +2.5e3x" gives 2500.
double LeadingNumber(const char* text)
{
    const char* at = SkipSpace(text);
    const bool negative = *at == '-';
    if (*at == '+' || *at == '-')
        ++at;
    // Decimal only: no infinities or NaNs.
    const bool digit = (*at >= '0' && *at <= '9') || (*at == '.' && at[1] >= '0' && at[1] <= '9');
    if (!digit)
        return 0.0;
    const char* end = at + std::strlen(at);
    double number = 0.0;
    const auto [stop, error] = std::from_chars(at, end, number, std::chars_format::general);
    // A number out of double's range, such as "1e999", gives 0.0 too.
    if (error != std::errc() || stop == at)
        return 0.0;
    return negative ? -number : number;
}

} // namespace qmruby
