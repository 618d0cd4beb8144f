#pragma once

// A Ruby value as native code holds it: the interpreter's VALUE, a machine
// word that is either an immediate (nil, true, false, small integers) or the
// address of an object on the interpreter's heap. Only the Ruby thread may
// look inside one; other threads pass it along as a word.

#include <cstdint>

using RubyValue = unsigned long;

static_assert(sizeof(RubyValue) == sizeof(void*), "a Ruby value is a machine word");

// The immediates of the 32-bit interpreter.
constexpr RubyValue kRubyFalse = 0;
constexpr RubyValue kRubyTrue = 2;
constexpr RubyValue kRubyNil = 4;
constexpr RubyValue kRubyUndefined = 6;

// Whether the word is nil, true, false or a small integer: the values that
// components outside Ruby send as the word itself (engine/TimedEventValue.h).
constexpr bool IsPlainRubyWord(RubyValue word)
{
    return (word & 1) != 0 || word == kRubyFalse || word == kRubyTrue || word == kRubyNil;
}
