/*
 * Runs one ASIO driver for the whole process and moves audio between its buffers and the active
 * engine. Opening a driver creates its buffers and matching float buffers; once started, the
 * driver calls back for each block, which is converted to float, rendered by the engine and
 * converted back. All functions work on one shared host state, which takes no lock here. A driver
 * must be open before it can start, and a count of suspensions holds it stopped until the last one
 * is lifted. Errors appear in a message box, at once or when the thread's outermost error keeper
 * ends.
 */
#include "sound/devices/AsioHost.h"

#include "platform/MessageBox.h"
#include "platform/MessageLoop.h"
#include "platform/WindowMessages.h"
#include "sound/devices/AudioDriverEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// In buffers and channels the inputs come first and the outputs follow from inputCount on. The
// pointer arrays point into the float vectors, so both must be filled and cleared together. The
// running flag is set only after a successful Start. The active engine is borrowed and is never
// deleted here.
struct AsioHostState {
    std::unique_ptr<IAsioDriver> driver;
    int driverIndex = -1;
    HWND window = nullptr;
    int inputCount = 0;
    int outputCount = 0;
    int minimumSize = 0;
    int maximumSize = 0;
    int preferredSize = 0;
    int granularity = 0;
    double sampleRate = 0.0;
    AsioBufferInfo buffers[2 * kAsioMaxChannels]{};
    AsioChannelInfo channels[2 * kAsioMaxChannels]{};
    std::vector<std::vector<float>> inputFloats;
    std::vector<std::vector<float>> outputFloats;
    float* inputPointers[kAsioMaxChannels]{};
    float* outputPointers[kAsioMaxChannels]{};
    int suspendCount = 0;
    bool running = false;
    IAudioDriverEngine* activeEngine = nullptr;
};

AsioHostState& Host()
{
    static AsioHostState host;
    return host;
}

// What the calling thread's outermost CAsioErrorsAfterLocks keeps, or null.
thread_local std::vector<std::string>* t_keptErrors = nullptr;

void ShowAsioBox(const std::string& text)
{
    MessageBoxA(nullptr, text.c_str(), "ASIO", MB_OK | MB_ICONERROR);
}

void ShowAsioError(const char* text)
{
    if (t_keptErrors)
        t_keptErrors->emplace_back(text);
    else
        ShowAsioBox(text);
}

void BufferSwitch(long index, int /*directProcess*/);
void SampleRateChanged(double /*rate*/) {}
long Message(long selector, long value, void* /*message*/, double* /*opt*/)
{
    return AsioHandleMessage(selector, value);
}
// Does nothing, because Message answers 0 when the driver asks whether time info is supported;
// blocks are handled in BufferSwitch.
void* BufferSwitchTimeInfo(void* /*params*/, long /*index*/, int /*directProcess*/)
{
    return nullptr;
}

// Has static lifetime because the driver is given its address and calls through it for as long as
// its buffers exist.
const AsioCallbacks kCallbacks = {&BufferSwitch, &SampleRateChanged, &Message, &BufferSwitchTimeInfo};

int BufferCount(const AsioHostState& h)
{
    return h.inputCount + h.outputCount;
}

// Used before another driver is opened, after a failed open and on closing. Stop comes first so
// that the driver no longer asks for blocks when the buffers and the float vectors behind the
// pointers go. The window, sample rate, suspend count and active engine stay as they are.
void DisposeBuffersAndRelease(AsioHostState& h)
{
    if (h.driver) {
        if (h.running)
            h.driver->Stop();
        h.driver->DisposeBuffers();
    }
    h.running = false;
    h.inputFloats.clear();
    h.outputFloats.clear();
    std::fill(std::begin(h.inputPointers), std::end(h.inputPointers), nullptr);
    std::fill(std::begin(h.outputPointers), std::end(h.outputPointers), nullptr);
    h.driver.reset();
    h.driverIndex = -1;
    h.inputCount = h.outputCount = 0;
}

void BufferSwitch(long index, int /*directProcess*/)
{
    AsioHostState& h = Host();
    // The size CreateBuffers was given, and also the length of every float vector, so the
    // conversions stay within both.
    const int frames = h.preferredSize;
    const int slot = index == 0 ? 0 : 1;
    for (int i = 0; i < h.inputCount; ++i)
        AsioConvertToFloat(h.channels[i].type, h.buffers[i].buffers[slot], h.inputPointers[i], frames);
    if (IAudioDriverEngine* engine = h.activeEngine)
        engine->RenderAsioBlock(h.inputPointers, h.outputPointers, frames, h.inputCount, h.outputCount);
    else
        for (int i = 0; i < h.outputCount; ++i)
            std::fill_n(h.outputPointers[i], frames, 0.0f);
    for (int i = 0; i < h.outputCount; ++i) {
        const int b = h.inputCount + i;
        AsioConvertFromFloat(h.channels[b].type, h.outputPointers[i], h.buffers[b].buffers[slot], frames);
    }
    // Comes after the conversions because it tells the driver that the output data is complete.
    if (h.driver)
        h.driver->OutputReady();
}

// Out-of-range floats would wrap (16 and 24 bits) or overflow the
// conversion (32 bits): they are clipped to full scale first.
double Clipped(float x)
{
    // Only NaN differs from itself. std::clamp would let it through, and converting it to an
    // integer is undefined, so it becomes silence.
    if (!(x == x))
        return 0.0;
    return std::clamp(static_cast<double>(x), -1.0, 1.0);
}

} // namespace

CInstStreamAsioIn* ActiveAsioInput = nullptr;
CInstStreamAsioOut* ActiveAsioOutput = nullptr;

// ---- Conversions ------------------------------------------------------------------------

void AsioConvertToFloat(int type, const void* source, float* target, int count)
{
    if (!target || count <= 0)
        return;
    // A missing source gives silence instead of leaving old samples in target. Types without a
    // case of their own below are silenced as well.
    if (!source) {
        std::fill_n(target, count, 0.0f);
        return;
    }
    const auto* bytes = static_cast<const BYTE*>(source);
    switch (type) {
    case AsioInt16LSB:
        for (int i = 0; i < count; ++i) {
            int16_t s;
            std::memcpy(&s, bytes + 2 * i, 2);
            target[i] = static_cast<float>(s * (1.0 / 32768.0));
        }
        break;
    case AsioInt24LSB:
        for (int i = 0; i < count; ++i) {
            const BYTE* p = bytes + 3 * i;
            // The three bytes go into the top of a 32-bit word, so the sample's sign bit lands in
            // bit 31 and needs no separate extension. Bytes 00 00 40 give 0x40000000, which scales
            // to 0.5.
            const uint32_t u = (uint32_t{p[0]} << 8) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 24);
            target[i] = static_cast<float>(static_cast<int32_t>(u) * (1.0 / 2147483648.0));
        }
        break;
    case AsioInt32LSB:
        for (int i = 0; i < count; ++i) {
            int32_t s;
            std::memcpy(&s, bytes + 4 * i, 4);
            target[i] = static_cast<float>(s * (1.0 / 2147483648.0));
        }
        break;
    case AsioFloat32LSB: std::memcpy(target, source, static_cast<std::size_t>(count) * 4); break;
    default: std::fill_n(target, count, 0.0f); break;
    }
}

void AsioConvertFromFloat(int type, const float* source, void* target, int count)
{
    if (!source || !target || count <= 0)
        return;
    auto* bytes = static_cast<BYTE*>(target);
    switch (type) {
    case AsioInt16LSB:
        for (int i = 0; i < count; ++i) {
            // The cast truncates toward zero, so the fraction in the factor lets full scale reach
            // 32767 without passing it: 1.0 gives 32767, -1.0 gives -32767 and 0.5 gives 16383.
            const auto s = static_cast<int16_t>(static_cast<int32_t>(Clipped(source[i]) * 32767.49999));
            std::memcpy(bytes + 2 * i, &s, 2);
        }
        return;
    case AsioInt24LSB:
        for (int i = 0; i < count; ++i) {
            const auto s = static_cast<int32_t>(static_cast<float>(Clipped(source[i])) * 8388607.0f);
            bytes[3 * i] = static_cast<BYTE>(s);
            bytes[3 * i + 1] = static_cast<BYTE>(s >> 8);
            bytes[3 * i + 2] = static_cast<BYTE>(s >> 16);
        }
        return;
    case AsioInt32LSB:
        for (int i = 0; i < count; ++i) {
            // Calculated in double, since a float cannot hold 2147483647 and would round it up to
            // a value outside int32_t.
            const auto s = static_cast<int32_t>(Clipped(source[i]) * 2147483647.49999);
            std::memcpy(bytes + 4 * i, &s, 4);
        }
        return;
    case AsioFloat32LSB: std::memcpy(target, source, static_cast<std::size_t>(count) * 4); return;
    default: break;
    }
    // Formats that are not converted are filled with zero bytes, which is silence in each of them;
    // only the sample width is needed for that. For AsioFloat64LSB, 256 samples clear 2048 bytes.
    // An unknown type has no known width, so its buffer is left untouched.
    int width = 0;
    switch (type) {
    case AsioInt16MSB: width = 2; break;
    case AsioInt24MSB: width = 3; break;
    case AsioFloat64MSB:
    case AsioFloat64LSB: width = 8; break;
    case AsioInt32MSB:
    case AsioFloat32MSB:
    case AsioInt32MSB16:
    case AsioInt32MSB18:
    case AsioInt32MSB20:
    case AsioInt32MSB24:
    case AsioInt32LSB16:
    case AsioInt32LSB18:
    case AsioInt32LSB20:
    case AsioInt32LSB24: width = 4; break;
    default: return;
    }
    std::memset(target, 0, static_cast<std::size_t>(width) * static_cast<std::size_t>(count));
}

// The first case must list every selector answered below with something other than 0, as drivers
// ask there before they send one. Resync and latency notices are acknowledged without further
// action.
long AsioHandleMessage(long selector, long value)
{
    switch (selector) {
    case AsioSelectorSupported:
        return (value == AsioEngineVersion || value == AsioResetRequest || value == AsioResyncRequest
                || value == AsioLatenciesChanged)
                   ? 1
                   : 0;
    case AsioEngineVersion: return 2;
    // Posted, not sent, so the driver's callback returns without waiting for the window to handle
    // the reset.
    case AsioResetRequest: PostMessage(Host().window, WM_COMMAND, kAsioResetCommand, 0); return 1;
    case AsioResyncRequest:
    case AsioLatenciesChanged: return 1;
    default: return 0;
    }
}

// ---- The driver -------------------------------------------------------------------------

CAsioErrorsAfterLocks::CAsioErrorsAfterLocks() : m_outermost(t_keptErrors == nullptr)
{
    // Only the outermost object on a thread collects; nested ones leave the pointer alone, so
    // their errors join its list. Declared ahead of a lock in the same scope, it is destroyed
    // after the lock is released.
    if (m_outermost)
        t_keptErrors = &m_kept;
}

CAsioErrorsAfterLocks::~CAsioErrorsAfterLocks()
{
    if (!m_outermost)
        return;
    // Cleared before the first box, because a message box dispatches messages: an error raised
    // meanwhile would otherwise be added to m_kept while the loop walks it.
    t_keptErrors = nullptr;
    for (const std::string& text : m_kept)
        ShowAsioBox(text);
}

// Appends in the order of the installed list without clearing names, so positions equal the index
// AsioOpenDriver takes only if names was empty.
void AsioGetDriverNames(std::vector<CString>& names)
{
    for (const AsioDriverEntry& entry : InstalledAsioDrivers())
        names.push_back(entry.name);
}

// Asking again for the open driver with the same window changes nothing and succeeds. Any other
// request releases the current driver first, so a failure leaves none open. Success leaves the
// driver stopped, with its buffers ready for AsioStart.
bool AsioOpenDriver(int driverIndex, HWND window)
{
    std::vector<AsioDriverEntry>& list = InstalledAsioDrivers();
    if (list.empty())
        return false;
    AsioHostState& h = Host();
    if (h.driver && h.driverIndex == driverIndex && h.window == window)
        return true;
    DisposeBuffersAndRelease(h);

    h.window = window;
    // The index is tested before list is read, and the assignment runs only when the entry has a
    // create function; a null result counts as failure.
    if (driverIndex < 0 || driverIndex >= static_cast<int>(list.size()) || !list[driverIndex].create
        || !(h.driver = list[driverIndex].create())) {
        ShowAsioError("ASIO Error: Couldn't open driver");
        return false;
    }
    h.driverIndex = driverIndex;
    const char* failure = nullptr;
    IAsioDriver& d = *h.driver;
    int inputs = 0;
    int outputs = 0;
    if (!d.Init(window))
        failure = "ASIO Error: Couldn't initialise driver";
    else if (!d.GetChannels(inputs, outputs))
        failure = "ASIO Error: getChannels call failed";
    else if (!d.GetBufferSize(h.minimumSize, h.maximumSize, h.preferredSize, h.granularity) || h.preferredSize <= 0)
        failure = "ASIO Error: getBufferSize call failed";
    else if (!d.GetSampleRate(h.sampleRate))
        failure = "ASIO Error: getSampleRate call failed";
    if (!failure) {
        // The limits keep both groups within the arrays of 2 * kAsioMaxChannels entries.
        h.inputCount = std::clamp(inputs, 0, kAsioMaxChannels);
        h.outputCount = std::clamp(outputs, 0, kAsioMaxChannels);
        for (int i = 0; i < BufferCount(h); ++i) {
            const bool input = i < h.inputCount;
            // Channel numbers restart at 0 for the outputs: with 2 inputs, entry 3 is output
            // channel 1.
            h.buffers[i] = AsioBufferInfo{input ? 1 : 0, input ? i : i - h.inputCount, {nullptr, nullptr}};
        }
        bool created = d.CreateBuffers(h.buffers, BufferCount(h), h.preferredSize, &kCallbacks);
        for (int i = 0; created && i < BufferCount(h); ++i) {
            h.channels[i] = AsioChannelInfo{};
            h.channels[i].channel = h.buffers[i].channelNum;
            h.channels[i].isInput = h.buffers[i].isInput;
            created = d.GetChannelInfo(h.channels[i]);
            // The driver fills in the name, so the last byte is forced to zero before it is read
            // as a string.
            h.channels[i].name[sizeof h.channels[i].name - 1] = '\0';
        }
        if (created) {
            const auto frames = static_cast<std::size_t>(h.preferredSize);
            h.inputFloats.assign(static_cast<std::size_t>(h.inputCount), std::vector<float>(frames, 0.0f));
            h.outputFloats.assign(static_cast<std::size_t>(h.outputCount), std::vector<float>(frames, 0.0f));
            for (int i = 0; i < h.inputCount; ++i)
                h.inputPointers[i] = h.inputFloats[i].data();
            for (int i = 0; i < h.outputCount; ++i)
                h.outputPointers[i] = h.outputFloats[i].data();
        } else {
            failure = "ASIO Error: Failed to create buffers";
        }
    }
    if (failure) {
        // Released before the error is shown, so that code run by the box's message loop finds no
        // half-opened driver.
        DisposeBuffersAndRelease(h);
        ShowAsioError(failure);
        return false;
    }
    return true;
}

bool AsioStart()
{
    AsioHostState& h = Host();
    if (!h.driver)
        return false;
    // Reports success without starting; the last AsioResume then starts the driver.
    if (h.suspendCount > 0)
        return true;
    if (h.running)
        return true;
    if (!h.driver->Start()) {
        ShowAsioError("ASIO Error : Couldn't start audio stream");
        return false;
    }
    h.running = true;
    return true;
}

void AsioCloseDriver()
{
    AsioHostState& h = Host();
    if (h.driver)
        DisposeBuffersAndRelease(h);
}

void AsioSuspend()
{
    AsioHostState& h = Host();
    // Suspensions nest and only the first stops the driver. After two calls, one AsioResume leaves
    // it stopped and the second starts it.
    if (h.suspendCount++ == 0 && h.driver && h.running) {
        h.driver->Stop();
        h.running = false;
    }
}

void AsioResume()
{
    AsioHostState& h = Host();
    // An unmatched resume is ignored, so the count never falls below zero.
    if (h.suspendCount <= 0)
        return;
    if (--h.suspendCount == 0 && h.driver && !h.running && h.driver->Start())
        h.running = true;
}

int AsioGetInputCount()
{
    return Host().driver ? Host().inputCount : 0;
}

int AsioGetOutputCount()
{
    return Host().driver ? Host().outputCount : 0;
}

CString AsioGetInputName(int channel)
{
    const AsioHostState& h = Host();
    if (!h.driver || channel < 0 || channel >= h.inputCount)
        return CString();
    return CString(h.channels[channel].name);
}

CString AsioGetOutputName(int channel)
{
    const AsioHostState& h = Host();
    if (!h.driver || channel < 0 || channel >= h.outputCount)
        return CString();
    // Output names follow the inputs: with 2 inputs, output 1 is read from entry 3.
    return CString(h.channels[h.inputCount + channel].name);
}

// The rate last set or reported, which remains after the driver is closed.
float AsioGetSampleRate()
{
    return static_cast<float>(Host().sampleRate);
}

bool AsioSetSampleRate(int rate)
{
    AsioHostState& h = Host();
    h.sampleRate = rate;
    if (!h.driver)
        return true;
    const bool accepted = h.driver->SetSampleRate(rate);
    // Read back so that the host keeps the rate the driver reports, which may differ from the one
    // requested. Without a driver the requested rate is simply stored, and AsioOpenDriver later
    // replaces it with the driver's.
    h.driver->GetSampleRate(h.sampleRate);
    return accepted;
}

void AsioShowControlPanel()
{
    AsioHostState& h = Host();
    if (!h.driver) {
        ShowAsioError("ASIO Error: No driver open");
        return;
    }
    h.driver->ControlPanel();
    // The user may have changed the rate in the panel.
    h.driver->GetSampleRate(h.sampleRate);
}

void AsioReleaseEngine(IAudioDriverEngine* engine)
{
    AsioHostState& h = Host();
    if (engine == nullptr || h.activeEngine != engine)
        return;
    // Closed while the engine is still set: BufferSwitch calls the engine through this pointer, so
    // the driver has to stop before the engine is let go. An engine that is not the active one
    // leaves the driver alone.
    AsioCloseDriver();
    h.activeEngine = nullptr;
}

void AsioSetActiveEngine(IAudioDriverEngine* engine)
{
    AsioHostState& h = Host();
    if (engine == nullptr || h.activeEngine == engine)
        return;
    // The previous engine gives up the driver before the next one starts, as they share the single
    // host state. Null and the engine already active are ignored.
    if (h.activeEngine)
        h.activeEngine->StopAsio(false);
    engine->StartAsio(true);
    h.activeEngine = engine;
}

IAudioDriverEngine* AsioGetActiveEngine()
{
    return Host().activeEngine;
}

// Only changes which engine BufferSwitch renders; unlike AsioSetActiveEngine it neither stops nor
// starts one, and it accepts null.
void AsioMakeActiveEngine(IAudioDriverEngine* engine)
{
    Host().activeEngine = engine;
}

bool AsioIsRunning()
{
    return Host().driver && Host().running;
}

int AsioGetDriverIndex()
{
    return Host().driverIndex;
}

int AsioGetSuspendCount()
{
    return Host().suspendCount;
}

int AsioGetBufferSize()
{
    return Host().driver ? Host().preferredSize : 0;
}
