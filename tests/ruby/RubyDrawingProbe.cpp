/*
 * Turns the native drawing settings behind a Ruby value into plain Ruby values that a test can
 * compare. Each module function asks a lookup such as PenOf for the native object, answers nil
 * when there is none, and otherwise copies the settings out, so its answer holds no native
 * pointer. Small helpers build the nested Arrays for number lists, colours, transforms and
 * gradient stops. DefineDrawingProbe has to run before a Ruby expression names the module.
 */
#include "RubyDrawingProbe.h"

#include "RubyEval.h"

#include "platform/Gdiplus.h"
#include "ruby/RubyApi.h"
#include "ruby/RubyDrawingClasses.h"

#include <vector>

namespace qmtest {

namespace {

using namespace qmruby;

// Read and written only inside the function handed to OnRubyThread, so it has no lock of its own.
bool g_defined = false;

// The unnamed first parameter is the receiver, which Ruby passes to every such function; the arity
// of 1 given at registration does not count it.
VALUE PenSettings(VALUE, VALUE value)
{
    const Gdiplus::Pen* pen = PenOf(value);
    if (!pen)
        return Qnil;
    // The elements come as m11, m12, m21, m22, dx, dy, so m[0] and m[3] are the two scale factors:
    // after scaleTransform(2, 0.5) they are 2.0 and 0.5.
    Gdiplus::REAL m[6];
    pen->GetTransform().GetElements(m);
    const Gdiplus::CustomLineCap* end = pen->GetCustomEndCap();
    // The call is variadic: the leading count must equal the number of values after it, and each
    // must be a VALUE. Change both together when adding a setting.
    return rb_ary_new_from_args(11, INT2FIX(pen->GetDashStyle()), INT2FIX(pen->GetStartCap()),
                                INT2FIX(pen->GetEndCap()), INT2FIX(pen->GetDashCap()), INT2FIX(pen->GetLineJoin()),
                                INT2FIX(pen->GetAlignment()), rb_float_new(pen->GetMiterLimit()), rb_float_new(m[0]),
                                rb_float_new(m[3]), pen->GetCustomStartCap() ? Qtrue : Qfalse,
                                end ? rb_float_new(end->GetWidthScale()) : Qnil);
}

VALUE Trimming(VALUE, VALUE value)
{
    const Gdiplus::StringFormat* format = StringFormatOf(value);
    return format ? INT2FIX(format->GetTrimming()) : Qnil;
}

VALUE LineCapSettings(VALUE, VALUE value)
{
    const Gdiplus::CustomLineCap* cap = LineCapOf(value);
    if (!cap)
        return Qnil;
    return rb_ary_new_from_args(6, rb_float_new(cap->GetBaseInset()), INT2FIX(cap->GetStrokeStartCap()),
                                INT2FIX(cap->GetStrokeEndCap()), INT2FIX(cap->GetStrokeJoin()),
                                cap->FillPath() ? Qtrue : Qfalse, cap->StrokePath() ? Qtrue : Qfalse);
}

VALUE Reals(const Gdiplus::REAL* values, int count)
{
    const VALUE array = rb_ary_new();
    for (int i = 0; i < count; ++i)
        rb_ary_push(array, rb_float_new(values[i]));
    return array;
}

// UINT2NUM keeps colours positive: opaque black is 0xFF000000, 4278190080, which is past the
// signed 32-bit range.
VALUE Argbs(const Gdiplus::Color* colours, int count)
{
    const VALUE array = rb_ary_new();
    for (int i = 0; i < count; ++i)
        rb_ary_push(array, UINT2NUM(colours[i].GetValue()));
    return array;
}

VALUE TransformOf(const Gdiplus::Matrix& matrix)
{
    Gdiplus::REAL m[6];
    matrix.GetElements(m);
    return Reals(m, 6);
}

// [blend factors, blend positions, colours, colour positions].
VALUE StopsOf(const Gdiplus::GradientStops& stops)
{
    // Blend factors and colours have separate counts. Each count sizes its buffers before the
    // copy, and a count of 0 gives empty Arrays.
    const int blends = stops.GetBlendCount(), colours = stops.GetColorCount();
    std::vector<Gdiplus::REAL> factors(blends), blendPositions(blends), colourPositions(colours);
    std::vector<Gdiplus::Color> argbs(colours);
    stops.GetBlend(factors.data(), blendPositions.data(), blends);
    stops.GetColors(argbs.data(), colourPositions.data(), colours);
    return rb_ary_new_from_args(4, Reals(factors.data(), blends), Reals(blendPositions.data(), blends),
                                Argbs(argbs.data(), colours), Reals(colourPositions.data(), colours));
}

VALUE BrushSettings(VALUE, VALUE value)
{
    using namespace Gdiplus;
    // The const comes off for GetLastStatus, which clears the status it reads.
    auto* brush = const_cast<Brush*>(BrushOf(value));
    if (!brush)
        return Qnil;
    // Read before the other getters, so it is the status that earlier work on the brush left. It
    // is cleared even for the hatch and solid kinds, whose answers leave it out.
    const VALUE status = INT2FIX(brush->GetLastStatus());
    switch (brush->GetType()) {
    case BrushTypeLinearGradient: {
        const auto& b = static_cast<const LinearGradientBrush&>(*brush);
        Color colours[2];
        b.GetLinearColors(colours);
        RectF r;
        b.GetRectangle(&r);
        return rb_ary_new_from_args(8, rb_str_new_cstr("linear"), INT2FIX(b.GetWrapMode()), StopsOf(b.GetStops()),
                                    TransformOf(b.Transform()), Argbs(colours, 2),
                                    rb_ary_new_from_args(4, rb_float_new(r.X), rb_float_new(r.Y), rb_float_new(r.Width),
                                                         rb_float_new(r.Height)),
                                    b.IsAngleScalable() ? Qtrue : Qfalse, status);
    }
    case BrushTypePathGradient: {
        const auto& b = static_cast<const PathGradientBrush&>(*brush);
        Color centre;
        b.GetCenterColor(&centre);
        // The count goes in as the room in the buffer and is passed by pointer, so the Array below
        // is built from the value after the call.
        INT count = b.GetSurroundColorCount();
        std::vector<Color> surround(count);
        b.GetSurroundColors(surround.data(), &count);
        PointF at;
        b.GetCenterPoint(&at);
        const PointF focus = b.FocusScales();
        return rb_ary_new_from_args(10, rb_str_new_cstr("path"), INT2FIX(b.GetWrapMode()), StopsOf(b.GetStops()),
                                    TransformOf(b.Transform()), UINT2NUM(centre.GetValue()),
                                    Argbs(surround.data(), count), INT2FIX(b.GetPointCount()),
                                    rb_ary_new_from_args(2, rb_float_new(at.X), rb_float_new(at.Y)),
                                    rb_ary_new_from_args(2, rb_float_new(focus.X), rb_float_new(focus.Y)), status);
    }
    case BrushTypeTextureFill: {
        const auto& b = static_cast<const TextureBrush&>(*brush);
        // Here Transform() gives the six numbers themselves, not a Matrix as the gradients do, so
        // it goes straight to Reals.
        return rb_ary_new_from_args(4, rb_str_new_cstr("texture"), INT2FIX(b.GetWrapMode()), Reals(b.Transform(), 6),
                                    status);
    }
    case BrushTypeHatchFill: {
        const auto& b = static_cast<const HatchBrush&>(*brush);
        Color fore, back;
        b.GetForegroundColor(&fore);
        b.GetBackgroundColor(&back);
        return rb_ary_new_from_args(4, rb_str_new_cstr("hatch"), INT2FIX(b.GetHatchStyle()), UINT2NUM(fore.GetValue()),
                                    UINT2NUM(back.GetValue()));
    }
    // Any brush type not handled above ends here and answers a bare String, not an Array.
    default: return rb_str_new_cstr("solid");
    }
}

} // namespace

void DefineDrawingProbe()
{
    // Ruby's C functions may only be called from a thread the interpreter knows, so the
    // definitions are made there. Fixtures call this for every test, and calls after the first
    // return at once.
    OnRubyThread([] {
        if (g_defined)
            return;
        g_defined = true;
        const VALUE module = rb_define_module("QmDrawing");
        rb_define_module_function(module, "pen", PenSettings, 1);
        rb_define_module_function(module, "trimming", Trimming, 1);
        rb_define_module_function(module, "line_cap", LineCapSettings, 1);
        rb_define_module_function(module, "brush", BrushSettings, 1);
    });
}

} // namespace qmtest
