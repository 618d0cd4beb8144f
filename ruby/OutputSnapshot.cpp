/*
 * Copies a Ruby value into a native snapshot and later converts that snapshot to the type a
 * consumer asks for. TakeRubySnapshot does all the work that needs the interpreter, including any
 * to_s call, so it belongs on the Ruby thread. The functions in RubySnapshotPull read just the
 * copied kind, number, text and elements. What a conversion can use therefore depends on what was
 * captured, above all on whether text was requested.
 */
#include "ruby/OutputSnapshot.h"

#include "platform/Gdiplus.h"
#include "ruby/RubyClasses.h"
#include "ruby/RubyConvert.h"

#include <algorithm>
#include <climits>
#include <cmath>

using namespace qmruby;

namespace {

// An Integer past what a Float holds reads as an infinity. The interpreter
// warns of it when $VERBOSE is set, and Warning.warn is Ruby code, which
// may raise: it is kept quiet for the conversion.
double BignumToDouble(VALUE value)
{
    const VALUE verbose = ruby_verbose;
    ruby_verbose = Qfalse;
    const double number = rb_big2dbl(value);
    // ruby_verbose is global to the interpreter, so it is put back at once and Ruby code sees no
    // change.
    ruby_verbose = verbose;
    return number;
}

// Classifies by type checks alone and calls no conversion method of the value, so a nested Array
// or any other object simply becomes Other.
void TakeElement(VALUE value, CRubyElementSnapshot& out)
{
    out = CRubyElementSnapshot();
    // Qundef is an internal marker and not an object, so it is caught before the type checks.
    if (NIL_P(value) || value == Qundef) {
        out.kind = CRubyElementSnapshot::Nil;
    } else if (value == Qfalse) {
        out.kind = CRubyElementSnapshot::False;
    } else if (value == Qtrue) {
        out.kind = CRubyElementSnapshot::True;
    } else if (RB_FLOAT_TYPE_P(value)) {
        out.kind = CRubyElementSnapshot::Float;
        out.number = RFLOAT_VALUE(value);
    } else if (RB_INTEGER_TYPE_P(value)) {
        out.kind = CRubyElementSnapshot::Integer;
        // integer counts only when integerFits is set. For 2**70 it is not, and number holds the
        // approximation 1.18e21 instead.
        out.integerFits = RubyIntegerToInt64(value, out.integer);
        out.number = out.integerFits ? static_cast<double>(out.integer) : BignumToDouble(value);
    } else if (RB_TYPE_P(value, T_STRING)) {
        out.kind = CRubyElementSnapshot::String;
        out.text = CString(RSTRING_PTR(value));
    } else {
        out.kind = CRubyElementSnapshot::Other;
    }
}

int HeldInt(double value)
{
    // NaN would pass through the clamp, and casting it to int is undefined.
    if (std::isnan(value))
        return 0;
    // Clamping comes before the cast for the same reason: 3e9 becomes 2147483647, while -2.7 is
    // cut to -2.
    return static_cast<int>(std::clamp(std::trunc(value), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

float ElementAsFloat(const CRubyElementSnapshot& element)
{
    switch (element.kind) {
    case CRubyElementSnapshot::Float:
    case CRubyElementSnapshot::Integer: return static_cast<float>(element.number);
    case CRubyElementSnapshot::String: return static_cast<float>(LeadingNumber(element.text.GetString()));
    case CRubyElementSnapshot::True: return 1.0f;
    default: return 0.0f;
    }
}

} // namespace

void TakeRubySnapshot(RubyValue value, bool withText, CRubyValueSnapshot& out)
{
    out = CRubyValueSnapshot();
    out.present = true;
    // The reset inside TakeElement assigns the element part alone, so present stays set. An Array
    // gets the kind Other here and is recognised by isArray.
    TakeElement(value, out);
    if (RB_TYPE_P(value, T_ARRAY)) {
        out.isArray = true;
        const long count = RARRAY_LEN(value);
        out.elements.resize(static_cast<std::size_t>(count));
        for (long i = 0; i < count; ++i)
            TakeElement(rb_ary_entry(value, i), out.elements[static_cast<std::size_t>(i)]);
    }
    DWORD argb = 0;
    if (ColorOf(value, argb)) {
        out.isColor = true;
        out.argb = argb;
    }
    // A clone makes the snapshot independent of the Ruby object, which may be collected later.
    if (const Gdiplus::Font* font = FontOf(value))
        out.font.reset(font->Clone());
    // A String has its text from TakeElement already; without this step other kinds keep an empty
    // text.
    if (!withText)
        return;
    switch (out.kind) {
    case CRubyElementSnapshot::Nil:
    case CRubyElementSnapshot::String: break;
    case CRubyElementSnapshot::False: out.text = "false"; break;
    case CRubyElementSnapshot::True: out.text = "true"; break;
    case CRubyElementSnapshot::Integer:
        if (out.integerFits) {
            out.text.Format("%lld", out.integer);
            break;
        }
        // An Integer beyond 64 bits cannot be formatted as %lld and gets its digits from to_s like
        // the remaining kinds.
        [[fallthrough]];
    default: ProtectedToS(value, out.text); break;
    }
}

namespace RubySnapshotPull {

// Strings, Arrays and other objects count as false whatever they hold. An Integer that does not
// fit 64 bits cannot be zero, so it is true.
bool Boolean(const CRubyValueSnapshot& value)
{
    switch (value.kind) {
    case CRubyElementSnapshot::True: return true;
    case CRubyElementSnapshot::Integer: return value.integerFits ? value.integer != 0 : true;
    case CRubyElementSnapshot::Float: return value.number != 0.0;
    default: return false;
    }
}

int Int(const CRubyValueSnapshot& value)
{
    switch (value.kind) {
    case CRubyElementSnapshot::Nil:
    case CRubyElementSnapshot::False: return 0;
    case CRubyElementSnapshot::True: return 1;
    case CRubyElementSnapshot::Integer:
        if (value.integerFits && value.integer >= INT_MIN && value.integer <= INT_MAX)
            return static_cast<int>(value.integer);
        return LeadingInteger(value.text.GetString());
    // A Float is read from its to_s text and not from number, so 1e20 is parsed as "1.0e+20". This
    // needs a snapshot taken with text.
    default: return LeadingInteger(value.text.GetString());
    }
}

float Float(const CRubyValueSnapshot& value)
{
    switch (value.kind) {
    case CRubyElementSnapshot::Nil:
    case CRubyElementSnapshot::False: return 0.0f;
    case CRubyElementSnapshot::True: return 1.0f;
    case CRubyElementSnapshot::Float: return static_cast<float>(value.number);
    // Integers come through here as well and are parsed from their text, although number is filled
    // in.
    default: return static_cast<float>(LeadingNumber(value.text.GetString()));
    }
}

CString String(const CRubyValueSnapshot& value)
{
    return value.kind == CRubyElementSnapshot::Nil ? CString() : value.text;
}

void Area(const CRubyValueSnapshot& value, float area[4])
{
    // Zeros go in first, so short Arrays and entries that are not numbers need no further
    // handling: [10, "5", 30] gives 10, 0, 30, 0.
    for (int i = 0; i < 4; ++i)
        area[i] = 0.0f;
    if (!value.isArray)
        return;
    for (std::size_t i = 0; i < 4 && i < value.elements.size(); ++i) {
        const CRubyElementSnapshot& element = value.elements[i];
        if (element.kind == CRubyElementSnapshot::Float || element.kind == CRubyElementSnapshot::Integer)
            area[i] = static_cast<float>(element.number);
    }
}

// Each element gives exactly one entry, so indexes match those of the Array; without an Array the
// result is empty.
void FloatArray(const CRubyValueSnapshot& value, std::vector<float>& out)
{
    out.clear();
    for (const CRubyElementSnapshot& element : value.elements)
        out.push_back(ElementAsFloat(element));
}

void IntArray(const CRubyValueSnapshot& value, std::vector<int>& out)
{
    out.clear();
    for (const CRubyElementSnapshot& element : value.elements) {
        switch (element.kind) {
        case CRubyElementSnapshot::Float: out.push_back(HeldInt(element.number)); break;
        case CRubyElementSnapshot::Integer:
            // An Integer outside the int range becomes 0, while a Float is clamped: 3000000000
            // gives 0, but 3e9 gives 2147483647.
            out.push_back(element.integerFits && element.integer >= INT_MIN && element.integer <= INT_MAX
                              ? static_cast<int>(element.integer)
                              : 0);
            break;
        case CRubyElementSnapshot::String: out.push_back(LeadingInteger(element.text.GetString())); break;
        case CRubyElementSnapshot::True: out.push_back(1); break;
        default: out.push_back(0); break;
        }
    }
}

void StringArray(const CRubyValueSnapshot& value, std::vector<CString>& out, bool exactFloats)
{
    out.clear();
    for (const CRubyElementSnapshot& element : value.elements) {
        CString text;
        switch (element.kind) {
        case CRubyElementSnapshot::Float:
            // Narrowing to float first shows the value as a float holds it. 1234567.0 reads
            // "1234567" with exact floats and "1.23457e+06" without.
            text.Format(exactFloats ? "%.8g" : "%g", static_cast<double>(static_cast<float>(element.number)));
            break;
        case CRubyElementSnapshot::Integer:
            if (element.integerFits)
                text.Format("%lld", element.integer);
            break;
        case CRubyElementSnapshot::String: text = element.text; break;
        // Capitalised here, unlike the "true" that TakeRubySnapshot writes for a single value.
        case CRubyElementSnapshot::True: text = "True"; break;
        // nil, false and other objects add an empty string, which keeps later entries at their
        // index.
        default: break;
        }
        out.push_back(text);
    }
}

} // namespace RubySnapshotPull
