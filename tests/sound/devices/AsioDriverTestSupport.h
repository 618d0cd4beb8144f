#pragma once

// A driver that the tests put in the installed-driver list: it reports the
// channel counts, block size, rate and sample type it is given, fails at a
// chosen step, counts its starts and stops, and runs buffer switches when
// the test asks.

#include "platform/AsioDriver.h"
#include "sound/devices/AsioHost.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace qmtest {

struct FakeDriverSetup {
    int inputs = 2;
    int outputs = 2;
    int bufferSize = 64;
    double rate = 48000.0;
    int sampleType = AsioFloat32LSB;
    const char* failAt = ""; // "init", "channels", "buffersize", "rate", "create", "start"
    int opened = 0;
    int starts = 0;
    int stops = 0;
    const AsioCallbacks* callbacks = nullptr;
    AsioBufferInfo* infos = nullptr;
    int infoCount = 0;
    std::vector<std::vector<unsigned char>> memory; // two halves per buffer record
};

class FakeAsioDriver : public IAsioDriver {
public:
    explicit FakeAsioDriver(FakeDriverSetup& setup) : m_setup(setup) { ++m_setup.opened; }
    bool Init(HWND) override { return !Fails("init"); }
    bool GetChannels(int& in, int& out) override
    {
        in = m_setup.inputs;
        out = m_setup.outputs;
        return !Fails("channels");
    }
    bool GetBufferSize(int& minimum, int& maximum, int& preferred, int& granularity) override
    {
        minimum = maximum = preferred = m_setup.bufferSize;
        granularity = 0;
        return !Fails("buffersize");
    }
    bool GetSampleRate(double& rate) override
    {
        rate = m_setup.rate;
        return !Fails("rate");
    }
    bool SetSampleRate(double rate) override
    {
        if (rate != 44100.0 && rate != 48000.0)
            return false;
        m_setup.rate = rate;
        return true;
    }
    bool CreateBuffers(AsioBufferInfo* infos, int count, int size, const AsioCallbacks* callbacks) override
    {
        if (Fails("create"))
            return false;
        m_setup.callbacks = callbacks;
        m_setup.infos = infos;
        m_setup.infoCount = count;
        m_setup.memory.assign(static_cast<std::size_t>(2 * count), std::vector<unsigned char>(std::size_t(size) * 8));
        for (int i = 0; i < count; ++i)
            for (int half = 0; half < 2; ++half)
                infos[i].buffers[half] = m_setup.memory[std::size_t(2 * i + half)].data();
        return true;
    }
    bool DisposeBuffers() override
    {
        m_setup.infos = nullptr;
        return true;
    }
    bool GetChannelInfo(AsioChannelInfo& info) override
    {
        info.type = m_setup.sampleType;
        info.isActive = 1;
        std::snprintf(info.name, sizeof info.name, "%s %d", info.isInput ? "In" : "Out", info.channel + 1);
        return true;
    }
    bool Start() override
    {
        if (Fails("start"))
            return false;
        ++m_setup.starts;
        return true;
    }
    bool Stop() override
    {
        ++m_setup.stops;
        return true;
    }
    bool ControlPanel() override { return false; }
    void OutputReady() override {}

private:
    bool Fails(const char* step) const { return std::strcmp(m_setup.failAt, step) == 0; }
    FakeDriverSetup& m_setup;
};

// Puts the fake driver first in the list for the scope and closes whatever
// driver is open at its end.
class ScopedFakeAsioDriver {
public:
    ScopedFakeAsioDriver() : m_saved(InstalledAsioDrivers())
    {
        InstalledAsioDrivers() = {{"Fake Driver", [this] { return std::make_unique<FakeAsioDriver>(setup); }},
                                  {"Second Fake", [this] { return std::make_unique<FakeAsioDriver>(setup); }}};
    }
    ~ScopedFakeAsioDriver()
    {
        AsioCloseDriver();
        InstalledAsioDrivers() = m_saved;
    }
    ScopedFakeAsioDriver(const ScopedFakeAsioDriver&) = delete;
    ScopedFakeAsioDriver& operator=(const ScopedFakeAsioDriver&) = delete;

    FakeDriverSetup setup;

private:
    std::vector<AsioDriverEntry> m_saved;
};

} // namespace qmtest
