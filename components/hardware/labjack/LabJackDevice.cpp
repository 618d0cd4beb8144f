/*
 * Keeps the line layout of one U3 and exchanges values with it through the driver table.
 * SetLineConfig and ConfigureTimers store a layout and send it, Poll reads the lines that the
 * layout makes inputs, and the getters return what Poll stored. Driver calls after Open need a
 * handle, and without one the setters store nothing either. The timer block and the reset requests
 * pass between threads under m_lock, which is not held during driver calls.
 */
#include "components/hardware/labjack/LabJackDevice.h"

#include "platform/LabJackLibrary.h"

#include <algorithm>
#include <utility>

namespace {

// Driver constants, by their published values.
constexpr long kU3 = 3, kUsb = 1;
constexpr long ioGetAinDiff = 15, ioGetDigitalBit = 30, ioGetAin = 10;
constexpr long kTemperatureChannel = 30;
constexpr long ioPinConfigurationReset = 2017, ioPutAnalogEnablePort = 2015;
constexpr long kAnalogPortBits = 16;

// The line must lie within the mask, so callers test the range first.
bool Bit(DWORD mask, int line)
{
    return (mask >> line) & 1u;
}

// The block of a layout: [first, end) of the lines that timers and counters take.
struct Block {
    int first, end, timers;
    bool divisorInUse;
    bool Contains(int line) const { return line >= first && line < end; }
    int Slot(int line) const
    {
        if (!Contains(line))
            return -1;
        const int k = line - first;
        // With the divisor, counter 0 is not available: the one counter is counter 1.
        return k < timers ? k : 2 + (k - timers) + (divisorInUse ? 1 : 0);
    }
};

} // namespace

CLabJackDevice::CLabJackDevice(bool fixedAnalog) : m_analogMask(fixedAnalog ? 0xF : 0), m_fixedAnalog(fixedAnalog)
{
    m_negChannel.fill(kSingleEnded);
}

CLabJackDevice::~CLabJackDevice()
{
    Close();
}

// A failure leaves the open flag and the handle as they were, so the caller closes first, as
// OpenDevice does.
bool CLabJackDevice::Open(const CString& address)
{
    m_library = GetLabJackLibrary();
    if (!m_library)
        return false;
    const bool firstFound = address.IsEmpty();
    long handle = 0;
    // For the first device found the flag is 1 and the address is a fixed text; otherwise the
    // address is passed on with flag 0.
    if (m_library->openLabJack(kU3, kUsb, firstFound ? "1" : address.GetString(), firstFound ? 1 : 0, &handle) != 0)
        return false;
    m_open = true;
    m_handle = handle;
    // The driver may succeed with a handle of 0. The device then counts as open, but HasHandle
    // stops the later calls.
    if (m_handle != 0)
        m_library->ePut(m_handle, ioPinConfigurationReset, 0, 0.0, 0);
    return m_open;
}

void CLabJackDevice::Close()
{
    m_open = false;
    m_handle = 0;
}

// Only the analog mask is sent. The input mask works on this side: it selects what Poll reads and
// makes WriteDigital refuse input lines.
void CLabJackDevice::SetLineConfig(DWORD analogMask, DWORD inputMask, const NegativeChannels& negativeChannels)
{
    if (!HasHandle())
        return;
    m_analogMask = analogMask;
    m_inputMask = inputMask;
    m_negChannel = negativeChannels;
    m_library->ePut(m_handle, ioPutAnalogEnablePort, 0, static_cast<double>(m_analogMask), kAnalogPortBits);
}

void CLabJackDevice::ConfigureTimers(const TimerLayout& layout)
{
    if (!HasHandle())
        return;
    long timerEnables[2] = {}, counterEnables[2] = {};
    for (int i = 0; i < std::min(layout.timers, 2); ++i)
        timerEnables[i] = 1;
    // Without a divisor the counters fill up from counter 0. With one, a single counter has to be
    // counter 1.
    if (!layout.divisorInUse) {
        for (int i = 0; i < std::min(layout.counters, 2); ++i)
            counterEnables[i] = 1;
    } else if (layout.counters == 1) {
        counterEnables[1] = 1;
    }
    const int end = layout.pinOffset + layout.timers + layout.counters;
    // The block's lines lose their analog bit for good: when the block later moves away, they come
    // back as digital lines until a line configuration sets the bit again.
    for (int line = layout.pinOffset; line < end && line < kAnalogLineCount; ++line)
        m_analogMask &= ~(1u << line);
    m_library->ePut(m_handle, ioPutAnalogEnablePort, 0, static_cast<double>(m_analogMask), kAnalogPortBits);
    long modes[2] = {layout.modes[0], layout.modes[1]};
    double values[2] = {layout.values[0], layout.values[1]};
    m_library->eTCConfig(m_handle, timerEnables, counterEnables, layout.pinOffset, layout.clockBase, layout.divisor,
                         modes, values, 0, 0);
    // The new block is published after the driver has been configured, and in one step, so a poll
    // never sees half of it.
    std::lock_guard<std::mutex> guard(m_lock);
    m_counterCount = layout.counters;
    m_divisorInUse = layout.divisorInUse;
    m_timerCount = layout.timers;
    m_pinOffset = layout.pinOffset;
}

void CLabJackDevice::Poll()
{
    if (!HasHandle())
        return;
    Block block{};
    int counters = 0;
    {
        // One copy serves the whole poll, so both loops below skip the same block even if a
        // trigger changes it meanwhile.
        std::lock_guard<std::mutex> guard(m_lock);
        block = {m_pinOffset, m_pinOffset + m_timerCount + m_counterCount, m_timerCount, m_divisorInUse};
        counters = m_counterCount;
    }
    const auto readsAnalog = [&](int line) { return line < kAnalogLineCount && Bit(m_analogMask, line); };
    const auto polled = [&](int line) { return !block.Contains(line) && Bit(m_inputMask, line); };

    // Requests are queued here, carried out together by goOne and fetched below. Both loops must
    // choose the same lines and the same kind of read, or a result would be asked for that was
    // never requested.
    for (int line = 0; line < kLineCount; ++line) {
        if (!polled(line))
            continue;
        if (readsAnalog(line))
            m_library->addRequest(m_handle, ioGetAinDiff, line, 0.0, m_negChannel[static_cast<std::size_t>(line)], 0.0);
        else
            m_library->addRequest(m_handle, ioGetDigitalBit, line, 0.0, 0, 0.0);
    }
    m_library->addRequest(m_handle, ioGetAin, kTemperatureChannel, 0.0, 0, 0.0);
    m_library->goOne(m_handle);

    for (int line = 0; line < kLineCount; ++line) {
        if (!polled(line))
            continue;
        const auto i = static_cast<std::size_t>(line);
        double value = 0.0;
        if (readsAnalog(line)) {
            m_library->getResult(m_handle, ioGetAinDiff, line, &value);
            m_analog[i] = static_cast<float>(value);
        } else {
            m_library->getResult(m_handle, ioGetDigitalBit, line, &value);
            m_digital[i] = value == 1.0;
        }
    }
    double kelvin = 0.0;
    m_library->getResult(m_handle, ioGetAin, kTemperatureChannel, &kelvin);
    // Converts kelvin to degrees Celsius: 298 becomes 25.
    m_temperature = static_cast<float>(kelvin - 273.0);

    // Leaves before the reset requests are taken, so they stay pending until a timer or counter is
    // configured.
    if (block.timers == 0 && counters == 0)
        return;
    std::array<bool, 4> resets{};
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Taking and clearing under one lock makes each request count once. One that arrives
        // during the driver call below waits for the next poll.
        resets = std::exchange(m_resetRequests, {});
    }
    long readTimers[2] = {}, resetTimers[2] = {}, readCounters[2] = {}, resetCounters[2] = {};
    for (int i = 0; i < 2; ++i) {
        readTimers[i] = i < block.timers ? 1 : 0;
        resetTimers[i] = resets[static_cast<std::size_t>(i)] ? 1 : 0;
        resetCounters[i] = resets[static_cast<std::size_t>(2 + i)] ? 1 : 0;
        if (!block.divisorInUse)
            readCounters[i] = i < counters ? 1 : 0;
    }
    // The one counter beside a divisor is counter 1, whose value lands in slot 3, as Block::Slot
    // expects.
    if (block.divisorInUse && counters != 0)
        readCounters[1] = 1;
    double timerValues[2] = {}, counterValues[2] = {};
    m_library->eTCValues(m_handle, readTimers, resetTimers, readCounters, resetCounters, timerValues, counterValues, 0,
                         0);
    m_timerCounterValues = {static_cast<int>(timerValues[0]), static_cast<int>(timerValues[1]),
                            static_cast<int>(counterValues[0]), static_cast<int>(counterValues[1])};
}

void CLabJackDevice::WriteDac(int channel, float volts)
{
    if (!HasHandle())
        return;
    // Volts outside 0 to 5 are held to the nearer end: 6.2 is written as 5.
    m_library->eDAC(m_handle, channel, static_cast<double>(std::clamp(volts, 0.0f, 5.0f)), 0, 0, 0);
}

void CLabJackDevice::WriteDigital(int line, bool state)
{
    if (!HasHandle() || line < 0 || line >= kLineCount || Bit(m_inputMask, line))
        return;
    m_library->eDO(m_handle, line, state ? 1 : 0);
}

// Requests add up until a poll takes them, so a second call does not cancel the first.
void CLabJackDevice::RequestReset(bool timer0, bool timer1, bool counter0, bool counter1)
{
    if (!HasHandle())
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    m_resetRequests[0] = m_resetRequests[0] || timer0;
    m_resetRequests[1] = m_resetRequests[1] || timer1;
    m_resetRequests[2] = m_resetRequests[2] || counter0;
    m_resetRequests[3] = m_resetRequests[3] || counter1;
}

// Succeeds only for a line that is both an input and analog. On failure the value is left
// untouched, so callers set their own default.
bool CLabJackDevice::GetAnalog(int line, float& value) const
{
    if (line < 0 || line >= kAnalogLineCount || !Bit(m_analogMask, line) || !Bit(m_inputMask, line))
        return false;
    value = m_analog[static_cast<std::size_t>(line)];
    return true;
}

bool CLabJackDevice::GetDigital(int line, bool& state) const
{
    if (line < 0 || line >= kLineCount || !Bit(m_inputMask, line) || Bit(m_analogMask, line))
        return false;
    state = m_digital[static_cast<std::size_t>(line)];
    return true;
}

// Checks the slot number alone: a slot that is not configured still succeeds.
bool CLabJackDevice::GetTimerCounter(int slot, int& value) const
{
    if (slot < 0 || slot > 3)
        return false;
    value = m_timerCounterValues[static_cast<std::size_t>(slot)];
    return true;
}

bool CLabJackDevice::InBlock(int line) const
{
    return SlotOfLine(line) >= 0;
}

// Takes m_lock, which is not recursive, so neither this nor InBlock may be called with the lock
// held.
int CLabJackDevice::SlotOfLine(int line) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const Block block{m_pinOffset, m_pinOffset + m_timerCount + m_counterCount, m_timerCount, m_divisorInUse};
    return block.Slot(line);
}
