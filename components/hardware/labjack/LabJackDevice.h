#pragma once

// One LabJack U3 as the LabJack components see it: its driver handle, the
// line layout sent to it (which lines are read, which of those as analog
// inputs and against which negative channel, where the timers and
// counters sit) and the values the last poll read. Every driver call goes
// through the LabJackLibrary table.
//
// The U3 has 20 lines: an analog input (lines 0 to 15 only), a digital
// input, a digital output, or one of two timers or two counters. Timers
// and counters take consecutive lines from the pin offset: the timers
// first, then the counters.
//
// Threads: the owning component's tick and triggers. m_lock guards the
// reset requests and the timer/counter layout, which a trigger from
// another thread may change while a tick polls.

#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <array>
#include <mutex>

struct LabJackLibrary;

class CLabJackDevice {
public:
    static constexpr int kLineCount = 20;
    static constexpr int kAnalogLineCount = 16;
    static constexpr DWORD kAllInputs = 0xFFFFF;
    // Negative channels of an analog read.
    static constexpr short kSingleEnded = 31, kSpecialRange = 32, kReference = 30;

    using NegativeChannels = std::array<short, kAnalogLineCount>;

    // The timer and counter set-up of ConfigureTimers.
    struct TimerLayout {
        int timers = 0;
        int counters = 0;
        int pinOffset = 4;
        int clockBase = 20;
        int divisor = 0;
        std::array<long, 2> modes{};
        std::array<double, 2> values{};
        bool divisorInUse = false;
    };

    // fixedAnalog: lines 0 to 3 are analog-only (the U3 whose first four
    // lines are not flexible).
    explicit CLabJackDevice(bool fixedAnalog);
    ~CLabJackDevice();
    CLabJackDevice(const CLabJackDevice&) = delete;
    CLabJackDevice& operator=(const CLabJackDevice&) = delete;

    // Opens the U3 at the address (empty: the first found) and resets its
    // pin configuration. The stored layout is not sent again.
    bool Open(const CString& address);
    // Forgets the handle; the driver has no call that releases it.
    void Close();
    bool IsOpen() const { return m_open; }

    void SetLineConfig(DWORD analogMask, DWORD inputMask, const NegativeChannels& negativeChannels);
    void ConfigureTimers(const TimerLayout& layout);
    void Poll();
    void WriteDac(int channel, float volts);
    void WriteDigital(int line, bool state);
    void RequestReset(bool timer0, bool timer1, bool counter0, bool counter1);

    bool GetAnalog(int line, float& value) const;
    bool GetDigital(int line, bool& state) const;
    float GetTemperature() const { return m_temperature; }
    bool GetTimerCounter(int slot, int& value) const;

    // The last values read, whatever the line's role.
    bool DigitalState(int line) const { return m_digital[static_cast<std::size_t>(line)]; }
    float AnalogValue(int line) const { return m_analog[static_cast<std::size_t>(line)]; }

    DWORD GetInputMask() const { return m_inputMask; }
    DWORD GetAnalogMask() const { return m_analogMask; }
    const NegativeChannels& GetNegativeChannels() const { return m_negChannel; }
    bool IsFixedAnalog() const { return m_fixedAnalog; }
    DWORD DefaultAnalogMask() const { return m_fixedAnalog ? 0xF : 0; }

    // The timer/counter block [pin offset, pin offset + timers + counters).
    bool InBlock(int line) const;
    // The value slot of a block line (0, 1 timers; 2, 3 counters), -1 outside.
    int SlotOfLine(int line) const;
    int GetTimerCount() const { return m_timerCount; }
    bool IsDivisorInUse() const { return m_divisorInUse; }

private:
    bool HasHandle() const { return m_library && m_handle != 0; }

    const LabJackLibrary* m_library = nullptr; // borrowed: loaded for the process
    bool m_open = false;
    long m_handle = 0;
    mutable std::mutex m_lock;
    std::array<bool, 4> m_resetRequests{}; // timer 0, timer 1, counter 0, counter 1; m_lock
    std::array<bool, kLineCount> m_digital{};
    std::array<float, kLineCount> m_analog{};
    float m_temperature = 0.0f;
    NegativeChannels m_negChannel;
    DWORD m_inputMask = kAllInputs;
    DWORD m_analogMask;
    int m_timerCount = 0;   // m_lock
    int m_counterCount = 0; // m_lock
    int m_pinOffset = 4;    // m_lock
    std::array<int, 4> m_timerCounterValues{};
    bool m_divisorInUse = false; // m_lock
    bool m_fixedAnalog;
};
