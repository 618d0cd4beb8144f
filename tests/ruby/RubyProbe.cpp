/*
 * Lets Ruby expressions in the tests call the host's native conversions and see what C++ received.
 * Each wrapper converts its argument to the C++ type and hands the result back as a Ruby value.
 * DefineTestModule has to run before an expression uses the module. The carrier functions go
 * through OnRubyThread as well, since the interpreter is used on that thread.
 */
#include "RubyProbe.h"

#include "RubyEval.h"

#include "ruby/RubyApi.h"
#include "ruby/RubyConvert.h"

#include <memory>

namespace qmtest {

namespace {

using namespace qmruby;

VALUE ToCString(VALUE, VALUE value)
{
    return ToRubyString(RubyToCString(value));
}

VALUE ToInt(VALUE, VALUE value)
{
    return INT2NUM(RubyToInt(value));
}

VALUE ToDouble(VALUE, VALUE value)
{
    return rb_float_new(RubyToDouble(value));
}

// The result is a float widened to double, so 0.1 with factor 1 would read back as
// 0.10000000149011612.
VALUE ToFloatScaled(VALUE, VALUE value, VALUE factor)
{
    return rb_float_new(RubyToFloatScaled(value, static_cast<float>(NUM2DBL(factor))));
}

VALUE ToPoint(VALUE, VALUE value, VALUE factor)
{
    // Starts from -7 so that a coordinate the conversion accepted but did not write shows up in
    // the result.
    PointF point(-7.0f, -7.0f);
    if (!RubyToPoint(point, value, static_cast<float>(NUM2DBL(factor))))
        return Qfalse;
    return rb_ary_new_from_args(2, rb_float_new(point.X), rb_float_new(point.Y));
}

VALUE ToRect(VALUE, VALUE value, VALUE factor)
{
    RectF rect;
    if (!RubyToRect(rect, value, static_cast<float>(NUM2DBL(factor))))
        return Qfalse;
    return rb_ary_new_from_args(4, rb_float_new(rect.X), rb_float_new(rect.Y), rb_float_new(rect.Width),
                                rb_float_new(rect.Height));
}

// There is no false here: a count of zero gives an empty list.
VALUE ToPointArray(VALUE, VALUE value, VALUE factor)
{
    std::unique_ptr<PointF[]> points;
    const int count = RubyToPointArray(points, value, static_cast<float>(NUM2DBL(factor)));
    const VALUE list = rb_ary_new();
    for (int i = 0; i < count; ++i)
        rb_ary_push(list, rb_ary_new_from_args(2, rb_float_new(points[i].X), rb_float_new(points[i].Y)));
    return list;
}

VALUE ToIntVector(VALUE, VALUE value)
{
    // The initial -7 would show up if the conversion appended to the vector instead of replacing
    // its contents.
    std::vector<int> ints{-7};
    if (!RubyToIntVector(ints, value))
        return Qfalse;
    const VALUE list = rb_ary_new();
    for (int i : ints)
        rb_ary_push(list, INT2NUM(i));
    return list;
}

// Read and written only inside the work item on the Ruby thread, so it needs no lock.
bool g_defined = false;

} // namespace

void DefineTestModule()
{
    OnRubyThread([] {
        if (g_defined)
            return;
        g_defined = true;
        const VALUE module = rb_define_module("QmTest");
        // The last argument counts the Ruby arguments without the receiver, which each wrapper
        // takes as its unnamed first parameter.
        rb_define_module_function(module, "to_cstring", ToCString, 1);
        rb_define_module_function(module, "to_int", ToInt, 1);
        rb_define_module_function(module, "to_double", ToDouble, 1);
        rb_define_module_function(module, "to_float_scaled", ToFloatScaled, 2);
        rb_define_module_function(module, "to_point", ToPoint, 2);
        rb_define_module_function(module, "to_rect", ToRect, 2);
        rb_define_module_function(module, "to_point_array", ToPointArray, 2);
        rb_define_module_function(module, "to_int_vector", ToIntVector, 1);
    });
}

std::string InspectToRuby(const CTypedValue& carrier)
{
    std::string text;
    OnRubyThread([&] {
        const VALUE inspected = rb_inspect(carrier.ToRuby());
        // Copied while still on the Ruby thread, because the characters belong to a Ruby string
        // that can be collected later.
        text.assign(RSTRING_PTR(inspected), static_cast<std::size_t>(RSTRING_LEN(inspected)));
    });
    return text;
}

CTypedValue FromRubyOf(const std::string& expression)
{
    CTypedValue carrier;
    OnRubyThread([&] {
        int state = 0;
        // The protected call reports an error through state instead of jumping out of the C++
        // frames. The error is then cleared and the carrier stays as constructed.
        const VALUE value = rb_eval_string_protect(expression.c_str(), &state);
        if (state == 0)
            carrier.FromRuby(value);
        else
            ClearPendingError();
    });
    return carrier;
}

} // namespace qmtest
