#pragma once

// The native data of the value classes' objects: each object owns one T,
// made by the class's allocator and freed by the collector. Ruby thread only.

#include "ruby/RubyApi.h"

#include <utility>

namespace qmruby {

template <class T>
void FreeWrapped(void* data)
{
    delete static_cast<T*>(data);
}

// A new object of the class owning a T made of the arguments.
template <class T, class... Arguments>
VALUE WrapNew(VALUE klass, Arguments&&... arguments)
{
    const VALUE object = rb_data_object_wrap(klass, nullptr, nullptr, FreeWrapped<T>);
    DATA_PTR(object) = new T(std::forward<Arguments>(arguments)...);
    return object;
}

template <class T>
VALUE AllocateWrapped(VALUE klass)
{
    return WrapNew<T>(klass);
}

// The T of a receiver; TypeError for an object that wraps none.
template <class T>
T& WrappedOf(VALUE self, const char* kind)
{
    Check_Type(self, T_DATA);
    auto* data = static_cast<T*>(DATA_PTR(self));
    if (!data)
        rb_raise(rb_eTypeError, "wrong argument type (no %s)", kind);
    return *data;
}

} // namespace qmruby
