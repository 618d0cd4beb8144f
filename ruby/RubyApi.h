#pragma once

// The interpreter's C interface, for the sources of the Ruby host only.
// Nothing outside ruby/*.cpp includes it: other headers name Ruby values as
// RubyValue (RubyValue.h), which is the interpreter's VALUE.
//
// Every call into the interpreter happens on a thread the interpreter knows
// (the Ruby thread, or a thread that Ruby code started) while it holds the
// interpreter's lock. A call that may raise a Ruby exception leaves the C++
// frames between it and the enclosing rb_protect without unwinding them, so
// such frames hold no object with a destructor; Protect below is the one
// place where calls are caught.

// Ruby's headers would otherwise rename snprintf and friends for everyone.
#define RUBY_DONT_SUBST 1

#include <ruby.h>
#include <ruby/encoding.h>

#include "ruby/RubyValue.h"

#include <type_traits>

static_assert(std::is_same_v<VALUE, RubyValue>, "RubyValue must be the interpreter's VALUE");

namespace qmruby {

template <class Context>
struct CProtectedCall {
    VALUE (*body)(Context*);
    Context* context;
};

template <class Context>
VALUE ProtectTrampoline(VALUE data)
{
    auto* call = reinterpret_cast<CProtectedCall<Context>*>(data);
    return call->body(call->context);
}

// Runs body(context) under rb_protect; state is 0 when nothing was raised.
// The body is a plain function (or a lambda without captures) taking the
// context pointer, so that a raise leaves no C++ object behind.
template <class Context>
VALUE Protect(VALUE (*body)(Context*), Context* context, int& state)
{
    CProtectedCall<Context> call{body, context};
    state = 0;
    return rb_protect(ProtectTrampoline<Context>, reinterpret_cast<VALUE>(&call), &state);
}

// The pending exception ($!) is cleared after a failed protected call that
// the caller handles by itself.
inline void ClearPendingError()
{
    rb_set_errinfo(Qnil);
}

// True on a thread the interpreter knows that holds its lock: the only
// threads that may call into Ruby.
bool OnInterpreterThread();

} // namespace qmruby
