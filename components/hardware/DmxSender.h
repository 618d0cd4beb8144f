#pragma once

// CDmxSender drives a DMX512 line through an FTDI USB serial adapter: it
// sets the adapter up for 250,000 baud, 8 data bits, 2 stop bits, and a
// refresh thread sends the newest 512 channel levels as one frame after
// another: a break, the start code, the channels, then a 30 ms pause.
//
// Threads: Open, Close and SetChannels run on the GUI thread. The refresh
// thread reads the levels under their lock and uses the device only
// between Open and Close: Close waits for it before closing the device,
// so no frame goes to a closed adapter and a new Open never finds an old
// thread still running.

#include "platform/Thread.h"
#include "platform/WinTypes.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>

struct ftdi_context;
struct FtdiLibrary;

class CDmxSender {
public:
    static constexpr int kChannelCount = 512;
    using Levels = std::array<BYTE, kChannelCount>;

    // The adapters are FT232R parts, found in USB order.
    static constexpr int kVendorId = 0x0403, kProductId = 0x6001;
    static constexpr int kBaudRate = 250000;
    static constexpr int kSettleMs = 1000; // after the set-up, before the first frame
    static constexpr int kFramePauseMs = 30;

    CDmxSender() = default;
    ~CDmxSender();
    CDmxSender(const CDmxSender&) = delete;
    CDmxSender& operator=(const CDmxSender&) = delete;

    // 1 when the adapter of that number is open and frames go out (also
    // when it already was); 0 when it does not open; -1 to -4 when its
    // reset, baud rate, line settings or flow control fail (it is then
    // closed by the next Close).
    int Open(int deviceNumber);
    void Close();
    // The levels of channels 1 to 512 for the next frames; kept while no
    // adapter is open.
    void SetChannels(const Levels& levels);
    bool IsOpen() const { return m_open; }

private:
    int SetUp();
    void Refresh();

    const FtdiLibrary* m_library = nullptr;
    ftdi_context* m_device = nullptr;
    bool m_open = false;
    BYTE m_startCode = 0;
    std::mutex m_levelsLock; // guards m_levels
    Levels m_levels{};
    std::mutex m_stopLock; // with m_wake, ends the pause when Close asks
    std::condition_variable m_wake;
    bool m_stop = false;
    qm::Thread m_thread;
};
