#pragma once

// The rules by which values cross between native code and Ruby: texts,
// numbers, points, rectangles and integer lists, class tests, evaluating
// Ruby source, and the singleton methods of an object. Ruby thread only.
//
// Conversions never fail: an unusable value becomes 0, 0.0, the empty text,
// false or nil. Integers are taken whatever their size in Ruby (small ones
// are immediates, larger ones objects) as long as they fit the native type.

#include "platform/CString.h"
#include "platform/Geometry.h"
#include "ruby/RubyApi.h"

#include <memory>
#include <vector>

namespace qmruby {

// The "windows-1252" encoding, looked up once.
rb_encoding* Windows1252();

// A Ruby String of the CString's bytes, tagged Windows-1252.
VALUE ToRubyString(const CString& text);
VALUE ToRubyStringN(const char* bytes, long length);
// nil, false and undefined: empty; a String: its bytes up to the first zero
// byte; a Symbol: its name; anything else: its to_s (empty when that raises).
CString RubyToCString(VALUE value);
// The rb_protect body that calls to_s.
VALUE RubyCallToS(VALUE value);
// to_s under rb_protect: false and an empty text when it raised.
bool ProtectedToS(VALUE value, CString& text);

// An Integer that fits in 32 (64) bits.
bool RubyIntegerToInt32(VALUE value, int& result);
bool RubyIntegerToInt64(VALUE value, long long& result);

// A Float its value, an Integer its value, anything else 0.0.
double RubyToDouble(VALUE value);
// A Float (in single precision) or an Integer times factor, else 0.
float RubyToFloatScaled(VALUE value, float factor);
// An Integer its value, a Float truncated toward zero (and held within the
// 32-bit range), anything else 0.
int RubyToInt(VALUE value);

// An Array of at least two elements: x and y by RubyToFloatScaled, each
// held within -1e8 .. 1e8.
bool RubyToPoint(PointF& point, VALUE value, float factor);
// A non-empty Array whose first element is an Array: every element that
// RubyToPoint accepts, in order; the number stored (0: none handed out).
int RubyToPointArray(std::unique_ptr<PointF[]>& points, VALUE value, float factor);
// An Array of at least four elements: x, y, width and height.
bool RubyToRect(RectF& rect, VALUE value, float factor);
// An Array: one int per element (a Float truncated, an Integer, a String's
// leading integer, 1 for true, else 0).
bool RubyToIntVector(std::vector<int>& result, VALUE value);

// The value's class is exactly rubyClass (nil: no class matches).
bool IsInstanceOf(VALUE value, VALUE rubyClass);
// A wrapped-data object of the class (compared by identity).
bool IsDataOf(VALUE value, VALUE rubyClass);

// Evaluates the code with the encoding comment in front; state is the
// protect state (0: nothing raised).
VALUE EvalRubyString(const CString& code, int& state);

// The names of the object's singleton methods (those of modules it extends
// included).
void GetSingletonMethodNames(VALUE object, std::vector<CString>& names);
// Undefines every singleton method but the one named keep (null: none).
// Raises when the object is frozen: call it under Protect.
void UndefineSingletonMethodsExcept(VALUE object, const char* keep);

// The leading decimal integer of a text, as atoi reads it, and its leading
// decimal number (sign, digits, fraction, exponent); 0 without one.
int LeadingInteger(const char* text);
double LeadingNumber(const char* text);

} // namespace qmruby
