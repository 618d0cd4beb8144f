/*
 * Keeps one process-wide binder function and calls it on request.
 */
#include "platform/OwlBridge.h"

#include <utility>

namespace {

OwlRuntimeBinder& Binder()
{
    static OwlRuntimeBinder binder;
    return binder;
}

} // namespace

void SetOwlRuntimeBinder(OwlRuntimeBinder binder)
{
    Binder() = std::move(binder);
}

std::unique_ptr<IOwlRuntime> BindOwlRuntime()
{
    // Calling an empty std::function would throw.
    return Binder() ? Binder()() : nullptr;
}
