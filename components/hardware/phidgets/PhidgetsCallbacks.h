#pragma once

// PhidgetsCallbacks: all that the Phidgets library's threads reach of a
// Phidgets component. Its address is the user pointer of every handler the
// component registers; the handlers read the device handle and the few
// plain integers below, and post sync events through the component's
// queue handle, which outlives the component (events for a destroyed
// component are dropped by the queue). They never touch the component
// itself, so no handler can run into a component that is being destroyed,
// whatever state its destructors have reached.
//
// Lifetime: owned by the component. Its destructor clears the live flag
// first (a handler still running posts nothing from then on), then closes
// and deletes the device handle, after which the library calls none of its
// handlers; only then is this object freed.

#include "engine/SyncEvent.h"
#include "platform/PhidgetLibrary.h"

#include <array>
#include <atomic>
#include <memory>

class CSyncHandle;

class PhidgetsCallbacks {
public:
    explicit PhidgetsCallbacks(CSyncHandle* target); // takes a reference of target
    ~PhidgetsCallbacks();
    PhidgetsCallbacks(const PhidgetsCallbacks&) = delete;
    PhidgetsCallbacks& operator=(const PhidgetsCallbacks&) = delete;

    // From the user pointer a handler receives.
    static PhidgetsCallbacks& Of(void* user) { return *static_cast<PhidgetsCallbacks*>(user); }

    // Any thread: queues the event for the component unless it is being destroyed.
    void Post(std::unique_ptr<SyncEvent> event);
    // GUI thread, first thing in the component's destructor.
    void Stop() { m_live = false; }

    const PhidgetLibrary* library = nullptr; // set with the device
    PhidgetHandle device = nullptr;          // set before any handler is registered
    // Written on the GUI thread, read by handlers: the selected motor or
    // encoder of the components that address one channel at a time.
    std::atomic<int> selected{0};
    // The index ranges of the reports that a family's handlers pass on,
    // set at construction: how many indices, and the event kind of index 0.
    struct Route {
        int count = 0;
        int base = 0;
    };
    std::array<Route, 2> routes{};

private:
    std::atomic<bool> m_live{true};
    CSyncHandle* m_target;
};

// Handler trampolines shared by the families: each posts the library's
// value as the event of kind index + Base when index < Count, and drops the
// reports of other indices.
template <int Count, int Base>
int PostIndexedBool(PhidgetHandle, void* user, int index, int state)
{
    if (index >= 0 && index < Count)
        PhidgetsCallbacks::Of(user).Post(std::make_unique<SyncEventBool>(state == 1, index + Base));
    return 0;
}

template <int Count, int Base>
int PostIndexedInt(PhidgetHandle, void* user, int index, int value)
{
    if (index >= 0 && index < Count)
        PhidgetsCallbacks::Of(user).Post(std::make_unique<SyncEventInt>(value, index + Base));
    return 0;
}

template <int Count, int Base>
int PostIndexedFloat(PhidgetHandle, void* user, int index, double value)
{
    if (index >= 0 && index < Count)
        PhidgetsCallbacks::Of(user).Post(std::make_unique<SyncEventFloat>(static_cast<float>(value), index + Base));
    return 0;
}

// Only the selected channel's reports: its value as the event of Kind.
template <int Kind>
int PostSelectedFloat(PhidgetHandle, void* user, int index, double value)
{
    PhidgetsCallbacks& callbacks = PhidgetsCallbacks::Of(user);
    if (index == callbacks.selected)
        callbacks.Post(std::make_unique<SyncEventFloat>(static_cast<float>(value), Kind));
    return 0;
}

// The same through the component's own route R of routes.
template <int R>
int PostRoutedBool(PhidgetHandle, void* user, int index, int state)
{
    PhidgetsCallbacks& callbacks = PhidgetsCallbacks::Of(user);
    const PhidgetsCallbacks::Route route = callbacks.routes[R];
    if (index >= 0 && index < route.count)
        callbacks.Post(std::make_unique<SyncEventBool>(state == 1, index + route.base));
    return 0;
}

template <int R>
int PostRoutedInt(PhidgetHandle, void* user, int index, int value)
{
    PhidgetsCallbacks& callbacks = PhidgetsCallbacks::Of(user);
    const PhidgetsCallbacks::Route route = callbacks.routes[R];
    if (index >= 0 && index < route.count)
        callbacks.Post(std::make_unique<SyncEventInt>(value, index + route.base));
    return 0;
}
