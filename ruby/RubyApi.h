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

#include <cstddef>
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

// One row of a table of methods of a class the host defines: the Ruby name,
// the function and its arity. MethodRow checks the function's type against
// the arity, as rb_define_method does for one written out.
struct RubyMethodRow {
    const char* name;
    VALUE (*function)(ANYARGS);
    int arity;
};

template <int Arity>
struct RubyMethodType;
template <>
struct RubyMethodType<-1> {
    using Type = VALUE(int argc, VALUE* argv, VALUE self);
};
template <>
struct RubyMethodType<0> {
    using Type = VALUE(VALUE self);
};
template <>
struct RubyMethodType<1> {
    using Type = VALUE(VALUE self, VALUE a);
};
template <>
struct RubyMethodType<2> {
    using Type = VALUE(VALUE self, VALUE a, VALUE b);
};
template <>
struct RubyMethodType<3> {
    using Type = VALUE(VALUE self, VALUE a, VALUE b, VALUE c);
};

template <int Arity>
RubyMethodRow MethodRow(const char* name, typename RubyMethodType<Arity>::Type* function)
{
    return {name, RUBY_METHOD_FUNC(function), Arity};
}

// Every method of the table, in its order.
template <std::size_t N>
void DefineRubyMethods(VALUE klass, const RubyMethodRow (&methods)[N])
{
    for (const RubyMethodRow& method : methods)
        (rb_define_method)(klass, method.name, method.function, method.arity);
}

} // namespace qmruby
