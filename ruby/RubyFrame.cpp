// The Ruby class Frame (a block of mono audio samples, oldest first). Its
// objects live on the Ruby thread only: the stream components that exchange
// frames with Ruby hand the samples over as native copies
// (TimedEventRubyValue.h), never through these objects.

#include "ruby/RubyClasses.h"
#include "ruby/RubyConvert.h"
#include "ruby/RubyCopyScope.h"
#include "ruby/RubyHost.h"
#include "ruby/RubyWrappedData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>

using namespace qmruby;

namespace {

// Handle of the Ruby class, nil until DefineFrameClass sets it. NewFrame allocates from it, and
// FrameSamples and LoadFrame compare values against it, so the class must be defined before any of
// them is used.
VALUE g_frameClass = Qnil;

// ---- Frame ---------------------------------------------------------------------------------

struct CFrame {
    std::vector<float> samples;
};

// One allocator serves both Ruby, through rb_define_alloc_func, and NewFrame, so frames made on
// either side wrap the same native type.
constexpr auto AllocateFrame = AllocateWrapped<CFrame>;

CFrame& FrameOf(VALUE self)
{
    return WrappedOf<CFrame>(self, "frame");
}

// A Fixnum n: n zeroed samples (a negative n leaves the frame); an Array:
// one sample per element; anything else: no samples.
VALUE InitializeFrame(VALUE self, VALUE value)
{
    // The reference is to the wrapped object itself, so the assignments below change the receiver
    // in place.
    CFrame& frame = FrameOf(self);
    if (FIXNUM_P(value)) {
        const long count = FIX2LONG(value);
        if (count >= 0)
            frame.samples.assign(static_cast<std::size_t>(count), 0.0f);
    } else if (RB_TYPE_P(value, T_ARRAY)) {
        const long count = RARRAY_LEN(value);
        // Sized to the whole Array first, so each element lands at its own index and old samples
        // beyond the new length are dropped.
        frame.samples.resize(static_cast<std::size_t>(count));
        for (long i = 0; i < count; ++i)
            frame.samples[static_cast<std::size_t>(i)] = RubyToFloatScaled(rb_ary_entry(value, i), 1.0f);
    } else {
        frame.samples.clear();
    }
    return self;
}

// Ruby calls this for dup and clone. The vector assignment copies the samples, so later writes to
// one frame don't show in the other.
VALUE CopyFrame(VALUE self, VALUE other)
{
    FrameOf(self).samples = FrameOf(other).samples;
    return self;
}

VALUE FrameSize(VALUE self)
{
    return LONG2NUM(static_cast<long>(FrameOf(self).samples.size()));
}

// Unlike Ruby's Array, a negative index doesn't count from the end: it gives nil, as does an index
// at or past the size.
VALUE FrameAt(VALUE self, VALUE index)
{
    const long at = NUM2LONG(index);
    const CFrame& frame = FrameOf(self);
    if (at < 0 || at >= static_cast<long>(frame.samples.size()))
        return Qnil;
    return rb_float_new(frame.samples[static_cast<std::size_t>(at)]);
}

// A write outside the frame is ignored and doesn't grow it, so with 4 samples an index of 4 or -1
// changes nothing.
VALUE FrameSetAt(VALUE self, VALUE index, VALUE value)
{
    CFrame& frame = FrameOf(self);
    const long at = RubyToInt(index);
    if (at >= 0 && at < static_cast<long>(frame.samples.size()))
        frame.samples[static_cast<std::size_t>(at)] = RubyToFloatScaled(value, 1.0f);
    return Qnil;
}

// Keeps the leading samples and fills new places with zero: 1, 2 resized to 4 gives 1, 2, 0, 0,
// and resized to 1 gives 1.
VALUE ResizeFrame(VALUE self, VALUE size)
{
    const long count = NUM2LONG(size);
    CFrame& frame = FrameOf(self);
    // A negative size leaves no samples, as a count below 0 would be no
    // number of samples.
    frame.samples.resize(static_cast<std::size_t>(std::max(count, 0L)), 0.0f);
    return self;
}

// The Array is a snapshot: changing it doesn't change the frame.
VALUE FrameToArray(VALUE self)
{
    const CFrame& frame = FrameOf(self);
    const VALUE list = rb_ary_new_capa(static_cast<long>(frame.samples.size()));
    for (float sample : frame.samples)
        rb_ary_push(list, rb_float_new(sample));
    return list;
}

// Gives the address of the first sample as an Integer, or 0 for an empty frame. The number doesn't
// keep the frame alive, and a resize or load that reallocates the samples makes it stale.
VALUE FrameData(VALUE self)
{
    const CFrame& frame = FrameOf(self);
    return ULONG2NUM(frame.samples.empty() ? 0UL : reinterpret_cast<unsigned long>(frame.samples.data()));
}

// Overwrites the frame with one sine cycle from phase 0. Four samples give about 0, 1, 0, -1; the
// last stops one step short of the full cycle, so repeated blocks join without a doubled sample.
VALUE FillSine(VALUE self)
{
    CFrame& frame = FrameOf(self);
    // An empty frame leaves here, before its size becomes a divisor.
    if (frame.samples.empty())
        return self;
    const float step = 6.2831855f / static_cast<float>(frame.samples.size());
    float phase = 0.0f;
    for (float& sample : frame.samples) {
        sample = std::sin(phase);
        phase += step;
    }
    return self;
}

// Writes the count, then each sample after a colon: 0.5 and -1 become "2:0.500000:-1.000000".
// Samples keep six decimals, so smaller detail doesn't survive the round trip through
// LoadFrameText.
VALUE DumpFrame(VALUE self, VALUE /*depth*/)
{
    const CFrame& frame = FrameOf(self);
    CString text;
    text.Format("%d", static_cast<int>(frame.samples.size()));
    for (float sample : frame.samples)
        text.AppendFormat(":%f", static_cast<double>(sample));
    return ToRubyString(text);
}

VALUE LoadFrameText(VALUE klass, VALUE textValue)
{
    const char* text = rb_string_value_cstr(&textValue);
    // Allocates without running initialize; the samples are filled in below.
    const VALUE object = rb_obj_alloc(klass);
    CFrame& frame = FrameOf(object);
    // A negative count leaves no samples.
    const int count = std::max(LeadingInteger(text), 0);
    const char* at = std::strchr(text, ':');
    // The leading count decides the size, not the number of values. Missing values stay zero, so
    // "3:0.5:1" gives 0.5, 1, 0, and surplus values are ignored.
    frame.samples.assign(static_cast<std::size_t>(count), 0.0f);
    for (int i = 0; i < count && at; ++i) {
        frame.samples[static_cast<std::size_t>(i)] = static_cast<float>(LeadingNumber(at + 1));
        at = std::strchr(at + 1, ':');
    }
    return object;
}

} // namespace

namespace qmruby {

void DefineFrameClass(CRubyClassHandles& classes)
{
    g_frameClass = DefineCopyClass("Frame", rb_cObject);
    rb_define_alloc_func(g_frameClass, AllocateFrame);
    rb_define_method(g_frameClass, "initialize", InitializeFrame, 1);
    rb_define_method(g_frameClass, "initialize_copy", CopyFrame, 1);
    rb_define_method(g_frameClass, "size", FrameSize, 0);
    rb_define_method(g_frameClass, "[]", FrameAt, 1);
    rb_define_method(g_frameClass, "[]=", FrameSetAt, 2);
    rb_define_method(g_frameClass, "resize", ResizeFrame, 1);
    rb_define_method(g_frameClass, "to_array", FrameToArray, 0);
    rb_define_method(g_frameClass, "data", FrameData, 0);
    rb_define_method(g_frameClass, "fill_sine", FillSine, 0);
    // Marshal calls _dump on the object but _load on its class, hence the singleton method. The
    // two must agree on the text format.
    rb_define_method(g_frameClass, "_dump", DumpFrame, 1);
    rb_define_singleton_method(g_frameClass, "_load", LoadFrameText, 1);
    classes.frame = g_frameClass;
}

// Skips initialize, so no size or Array argument is needed; LoadFrame can fill the result
// afterwards.
VALUE NewFrame()
{
    return AllocateFrame(g_frameClass);
}

// Copies the samples out. A value that is no Frame, or has no native object, gives false and
// leaves the caller's vector as it was.
bool FrameSamples(VALUE value, std::vector<float>& samples)
{
    if (!IsDataOf(value, g_frameClass) || !DATA_PTR(value))
        return false;
    samples = static_cast<const CFrame*>(DATA_PTR(value))->samples;
    return true;
}

// Replaces all samples, so the frame takes the length of the new data. Other values are ignored
// without an error.
void LoadFrame(VALUE frame, const std::vector<float>& samples)
{
    if (IsDataOf(frame, g_frameClass) && DATA_PTR(frame))
        static_cast<CFrame*>(DATA_PTR(frame))->samples = samples;
}

} // namespace qmruby
