#pragma once

// The fake Phidget 21 library (tests/fixtures/fake_phidget21.cpp) as the
// tests drive it: the Phidgets components load it in place of the real
// library, and the test finds its control functions in the same loaded
// file. A schematic fixture around it plugs devices in, opens components
// and drains the sync events that the fake's threads post.

#include "../HardwareFixture.h"
#include "platform/PhidgetLibrary.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace qmtest {

struct FakePhidgets {
    FakePhidgets()
    {
        const std::string file = std::string(QM_BINARY_DIR) + "/fixtures/libfake_phidget21.so";
        UsePhidgetLibraryFile(file.c_str());
        library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(library, nullptr) << dlerror();
        Resolve("fakephidget_reset", reset);
        Resolve("fakephidget_plug", plug);
        Resolve("fakephidget_set_value", setValue);
        Resolve("fakephidget_handle", handle);
        Resolve("fakephidget_log", log);
        Resolve("fakephidget_clear_log", clearLog);
        Resolve("fakephidget_calls_after_delete", callsAfterDelete);
        Resolve("fakephidget_fire", fire);
        Resolve("fakephidget_detach", detach);
        Resolve("fakephidget_fire_spatial", fireSpatial);
        Resolve("fakephidget_fire_tag", fireTag);
        Resolve("fakephidget_fire_ir_code", fireIrCode);
        Resolve("fakephidget_fire_ir_learn", fireIrLearn);
        Resolve("fakephidget_storm", storm);
        EXPECT_NE(GetPhidgetLibrary(), nullptr);
        reset();
    }
    ~FakePhidgets()
    {
        reset();
        dlclose(library);
    }

    std::vector<std::string> Log(PhidgetHandle h)
    {
        std::string text(static_cast<std::size_t>(log(h, nullptr, 0)), '\0');
        log(h, text.data(), static_cast<int>(text.size()));
        std::vector<std::string> lines;
        std::istringstream in(text.c_str());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // The calls of the log that begin with prefix.
    std::vector<std::string> Calls(PhidgetHandle h, const std::string& prefix)
    {
        std::vector<std::string> calls;
        for (const std::string& line : Log(h))
            if (line.rfind(prefix, 0) == 0)
                calls.push_back(line);
        return calls;
    }

    void* library = nullptr;
    void (*reset)() = nullptr;
    void (*plug)(int serial, int deviceId) = nullptr;
    void (*setValue)(const char* getter, int index, double value) = nullptr;
    PhidgetHandle (*handle)(int i) = nullptr;
    int (*log)(PhidgetHandle, char*, int) = nullptr;
    void (*clearLog)(PhidgetHandle) = nullptr;
    int (*callsAfterDelete)(PhidgetHandle) = nullptr;
    void (*fire)(PhidgetHandle, const char* name, double a, double b, double c) = nullptr;
    void (*detach)(PhidgetHandle) = nullptr;
    void (*fireSpatial)(PhidgetHandle, const PhidgetSpatialData*, int count) = nullptr;
    void (*fireTag)(PhidgetHandle, const char* name, const unsigned char* tag) = nullptr;
    void (*fireIrCode)(PhidgetHandle, const unsigned char* data, int length, int bitCount, int repeat) = nullptr;
    void (*fireIrLearn)(PhidgetHandle, const unsigned char* data, int length, const PhidgetIrCodeInfo* info) = nullptr;
    long (*storm)(int perSecond) = nullptr;

private:
    template <class F>
    void Resolve(const char* name, F& function)
    {
        function = reinterpret_cast<F>(library ? dlsym(library, name) : nullptr);
        ASSERT_NE(function, nullptr) << name;
    }
};

class PhidgetsFixture : public HardwareFixture {
protected:
    // The components close and delete their devices while the fake is loaded.
    ~PhidgetsFixture() override
    {
        root.reset();
        engine.rootModule = nullptr;
        DrainSyncEvents();
    }

    // Sources linked into an input of c, holding their value before the
    // link: linking runs the input's handling at once.
    CSource* Text(CInst* c, int input, const char* text)
    {
        CSource* source = Source(ctString);
        source->s = text;
        Link(source, 0, c, input);
        return source;
    }
    CSource* Number(CInst* c, int input, int value)
    {
        CSource* source = Source(ctInt);
        source->i = value;
        Link(source, 0, c, input);
        return source;
    }
    CSource* Flag(CInst* c, int input, bool value)
    {
        CSource* source = Source(ctBoolean);
        source->b = value;
        Link(source, 0, c, input);
        return source;
    }
    CSource* Real(CInst* c, int input, float value)
    {
        CSource* source = Source(ctFloat);
        source->f = value;
        Link(source, 0, c, input);
        return source;
    }

    // A component of typeId with its address text linked in; not opened.
    CInst* Component(short typeId, const char* address = "")
    {
        CInst* component = Add(typeId);
        Text(component, 1, address);
        return component;
    }
    // Opens component and waits until the fake's attach thread has
    // reported and the attach steps have run.
    PhidgetHandle OpenAttached(CInst* component)
    {
        CSink* sink = Sink(component, 0);
        component->L2R_TriggerId(Id(), 0);
        EXPECT_TRUE(DrainUntil([&] { return sink->triggers.size() >= 2; })) << "no attach report";
        return LastHandle();
    }
    PhidgetHandle LastHandle()
    {
        PhidgetHandle last = nullptr;
        for (int i = 0; fake.handle(i); ++i)
            last = fake.handle(i);
        return last;
    }
    // A component of typeId attached to a newly plugged device of deviceId;
    // device is its handle, with an empty log.
    CInst* Attached(short typeId, int deviceId)
    {
        fake.plug(serial, deviceId);
        CInst* component = Component(typeId, std::to_string(serial++).c_str());
        device = OpenAttached(component);
        fake.clearLog(device);
        return component;
    }
    // The calls beginning with prefix that a trigger of input makes.
    std::vector<std::string> Sent(CInst* component, int input, const std::string& prefix)
    {
        fake.clearLog(device);
        component->L2R_TriggerId(Id(), static_cast<short>(input));
        return fake.Calls(device, prefix);
    }
    // Drains until sink has seen count triggers.
    bool Triggered(CSink* sink, std::size_t count)
    {
        return DrainUntil([&] { return sink->triggers.size() >= count; });
    }

    FakePhidgets fake;
    int serial = 1;
    PhidgetHandle device = nullptr;
};

} // namespace qmtest
