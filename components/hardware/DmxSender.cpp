#include "components/hardware/DmxSender.h"

#include "platform/FtdiLibrary.h"

#include <chrono>
#include <thread>

CDmxSender::~CDmxSender()
{
    Close();
}

int CDmxSender::Open(int deviceNumber)
{
    if (m_open)
        return 1;
    Close(); // an adapter left from a failed set-up
    m_library = GetFtdiLibrary();
    if (!m_library || deviceNumber < 0)
        return 0;
    m_device = m_library->create();
    if (!m_device)
        return 0;
    if (m_library->openIndex(m_device, kVendorId, kProductId, nullptr, nullptr, static_cast<unsigned int>(deviceNumber))
        != 0) {
        m_library->destroy(m_device);
        m_device = nullptr;
        return 0;
    }
    if (const int failed = SetUp(); failed < 0)
        return failed;
    std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));

    m_startCode = 0;
    {
        std::lock_guard<std::mutex> lock(m_stopLock);
        m_stop = false;
    }
    if (!m_thread.Start([this] { Refresh(); }))
        return 0;
    m_thread.SetPriority(THREAD_PRIORITY_TIME_CRITICAL); // refused without privileges: frames still go
    m_open = true;
    return 1;
}

// The set-up calls in their order; the first that fails gives its code.
int CDmxSender::SetUp()
{
    const FtdiLibrary& f = *m_library;
    if (f.reset(m_device) != 0)
        return -1;
    if (f.setBaudRate(m_device, kBaudRate) != 0)
        return -2;
    if (f.setLineProperty(m_device, BITS_8, STOP_BIT_2, NONE, BREAK_OFF) != 0)
        return -3;
    if (f.setFlowControl(m_device, SIO_DISABLE_FLOW_CTRL) != 0)
        return -4;
    f.setRts(m_device, 0);
    f.purge(m_device);
    return 0;
}

void CDmxSender::Close()
{
    {
        // Told under the lock: the thread is between its test of m_stop
        // and its wait, or in the wait.
        std::lock_guard<std::mutex> lock(m_stopLock);
        m_stop = true;
        m_wake.notify_all();
    }
    m_thread.Wait();
    if (m_device) {
        m_library->close(m_device);
        m_library->destroy(m_device);
        m_device = nullptr;
    }
    m_open = false;
}

void CDmxSender::SetChannels(const Levels& levels)
{
    std::lock_guard<std::mutex> lock(m_levelsLock);
    m_levels = levels;
}

// One frame per pass: the break and the mark after it last as long as the
// two line-property calls take.
void CDmxSender::Refresh()
{
    const FtdiLibrary& f = *m_library;
    Levels frame;
    for (;;) {
        f.setLineProperty(m_device, BITS_8, STOP_BIT_2, NONE, BREAK_ON);
        f.setLineProperty(m_device, BITS_8, STOP_BIT_2, NONE, BREAK_OFF);
        {
            std::lock_guard<std::mutex> lock(m_levelsLock);
            frame = m_levels;
        }
        f.write(m_device, &m_startCode, 1);
        f.write(m_device, frame.data(), kChannelCount);
        std::unique_lock<std::mutex> lock(m_stopLock);
        if (m_wake.wait_for(lock, std::chrono::milliseconds(kFramePauseMs), [this] { return m_stop; }))
            return;
    }
}
