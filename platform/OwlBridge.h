#pragma once

// The seam where the OWL device maker's bridge plugs in. On the system the
// component was first written for, the bridge is an automation object
// ("owl.Bridge" from the assembly "theowl") in a hosted .NET runtime; here
// a runtime binder stands in for binding that runtime, an IOwlRuntime for
// the started runtime and its default domain, and an IOwlBridge for the
// object's dispatch interface. A binder is installed with
// SetOwlRuntimeBinder; without one, binding fails and the component
// reports "Not Started". See docs/hardware.md.
//
// Calls come from the thread whose trigger reaches the component; the
// stand-ins take no lock of their own.

#include <functional>
#include <memory>
#include <string>

// A method's answer: a number for "init" and "available", a text
// (code page 1252) for "query".
struct OwlAnswer {
    int number = 0;
    std::string text;
};

enum class OwlCall {
    Done,         // the method ran and answered
    NoSuchMethod, // the method's name did not resolve
    InvokeFailed, // the method resolved but its invocation failed
};

class IOwlBridge {
public:
    virtual ~IOwlBridge() = default;
    // Looks up the method by name and invokes it without arguments.
    virtual OwlCall Invoke(const char* method, OwlAnswer& answer) = 0;
};

class IOwlRuntime {
public:
    virtual ~IOwlRuntime() = default;
    // Starts the runtime; 0 for success.
    virtual int Start() = 0;
    // Creates the type's object from the assembly; null when it cannot.
    virtual std::unique_ptr<IOwlBridge> CreateBridge(const char* assembly, const char* type) = 0;
    // Stops the runtime; the runtime object is released afterwards.
    virtual void Stop() = 0;
};

// Binds a runtime; null when none can be bound.
using OwlRuntimeBinder = std::function<std::unique_ptr<IOwlRuntime>()>;

void SetOwlRuntimeBinder(OwlRuntimeBinder binder);
std::unique_ptr<IOwlRuntime> BindOwlRuntime();
