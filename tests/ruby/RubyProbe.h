#pragma once

// What the tests ask of the Ruby host's native side, kept apart from the
// test framework like RubyEval.h: a Ruby module QmTest whose methods call
// the host's conversions, and carriers converted to and from Ruby.

#include "ruby/TypedValue.h"

#include <string>

namespace qmtest {

// Defines the module QmTest once per process (Ruby thread); its methods:
// to_cstring(v), to_int(v), to_double(v), to_float_scaled(v, f),
// to_point(v, f) and to_rect(v, f) (false when refused), to_point_array(v, f)
// (the points) and to_int_vector(v) (false when refused).
void DefineTestModule();

// The inspect text of the carrier's Ruby value.
std::string InspectToRuby(const CTypedValue& carrier);
// The carrier made from what the Ruby expression evaluates to.
CTypedValue FromRubyOf(const std::string& expression);

} // namespace qmtest
