#include "RubyDrawingProbe.h"

#include "RubyEval.h"

#include "platform/Gdiplus.h"
#include "ruby/RubyApi.h"
#include "ruby/RubyDrawingClasses.h"

namespace qmtest {

namespace {

using namespace qmruby;

bool g_defined = false;

VALUE PenSettings(VALUE, VALUE value)
{
    const Gdiplus::Pen* pen = PenOf(value);
    if (!pen)
        return Qnil;
    Gdiplus::REAL m[6];
    pen->GetTransform().GetElements(m);
    const Gdiplus::CustomLineCap* end = pen->GetCustomEndCap();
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

} // namespace

void DefineDrawingProbe()
{
    OnRubyThread([] {
        if (g_defined)
            return;
        g_defined = true;
        const VALUE module = rb_define_module("QmDrawing");
        rb_define_module_function(module, "pen", PenSettings, 1);
        rb_define_module_function(module, "trimming", Trimming, 1);
        rb_define_module_function(module, "line_cap", LineCapSettings, 1);
    });
}

} // namespace qmtest
