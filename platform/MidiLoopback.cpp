/*
 * Carries bytes from the loopback's outputs to its inputs through one queue and one thread.
 * CLoopbackOutput::Send and InjectMidiLoopbackBytes both end in Queue, which copies the bytes into
 * a Packet; Deliver takes the packets in order and hands each to the sink attached to its port, or
 * drops it when no input is open there. m_queueLock covers the queue and its two flags,
 * m_deliveryLock covers the sinks and is held while a sink runs. The free functions reach the
 * installed driver through g_loopback, a borrowed pointer that changes under g_loopbackLock.
 */
#include "platform/MidiLoopback.h"

#include "platform/MidiDriver.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace {

class CLoopbackDriver final : public IMidiDriver {
public:
    explicit CLoopbackDriver(int ports) : m_sinks(static_cast<std::size_t>(ports > 0 ? ports : 0), nullptr)
    {
        // The thread starts in the body, when the members that Deliver uses have all been built.
        m_thread = std::thread([this] { Deliver(); });
    }

    ~CLoopbackDriver() override
    {
        {
            std::lock_guard<std::mutex> lock(m_queueLock);
            // Deliver tests this flag before it looks at the queue, so packets still waiting are
            // dropped and the join waits for one delivery at most.
            m_stopping = true;
            m_queueChanged.notify_all();
        }
        m_thread.join();
    }

    void ListPorts(std::vector<std::string>& inputs, std::vector<std::string>& outputs) override
    {
        for (std::size_t k = 0; k < m_sinks.size(); ++k) {
            inputs.push_back("Loopback " + std::to_string(k + 1));
            outputs.push_back("Loopback " + std::to_string(k + 1));
        }
    }

    std::unique_ptr<IMidiInputPort> OpenInput(UINT id, IMidiByteSink& sink, MMRESULT& error) override;
    std::unique_ptr<IMidiOutputPort> OpenOutput(UINT id, MMRESULT& error) override;

    bool Queue(UINT port, const BYTE* bytes, std::size_t count)
    {
        // The size of m_sinks is fixed by the constructor, so it can be read without
        // m_deliveryLock.
        if (port >= m_sinks.size())
            return false;
        std::lock_guard<std::mutex> lock(m_queueLock);
        m_queue.push_back({port, std::vector<BYTE>(bytes, bytes + count)});
        m_queueChanged.notify_all();
        return true;
    }

    void Flush()
    {
        std::unique_lock<std::mutex> lock(m_queueLock);
        // An empty queue is not enough: the last packet leaves the queue before its sink has run,
        // and m_delivering covers that gap.
        m_idle.wait(lock, [this] { return m_queue.empty() && !m_delivering; });
    }

    // An input takes its port, or gives it up; giving up waits for a
    // delivery to it in progress.
    bool Attach(UINT port, IMidiByteSink* sink)
    {
        // The port must be in range, which OpenInput checks first. A null sink is accepted whether
        // or not the port was taken.
        std::lock_guard<std::mutex> lock(m_deliveryLock);
        if (sink != nullptr && m_sinks[port] != nullptr)
            return false;
        m_sinks[port] = sink;
        return true;
    }

private:
    struct Packet {
        UINT port;
        std::vector<BYTE> bytes;
    };

    void Deliver()
    {
        std::unique_lock<std::mutex> lock(m_queueLock);
        for (;;) {
            m_queueChanged.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                return;
            Packet packet = std::move(m_queue.front());
            m_queue.pop_front();
            m_delivering = true;
            // The queue lock is released for the delivery, so that other threads, and the sink's
            // own callback, can queue more bytes meanwhile.
            lock.unlock();
            {
                std::lock_guard<std::mutex> delivery(m_deliveryLock);
                if (IMidiByteSink* sink = m_sinks[packet.port])
                    sink->OnMidiBytes(packet.bytes.data(), packet.bytes.size());
            }
            lock.lock();
            m_delivering = false;
            if (m_queue.empty())
                m_idle.notify_all();
        }
    }

    std::vector<IMidiByteSink*> m_sinks; // per port: the open input, under m_deliveryLock
    std::mutex m_deliveryLock;

    std::mutex m_queueLock;
    std::condition_variable m_queueChanged;
    std::condition_variable m_idle;
    std::deque<Packet> m_queue;
    bool m_delivering = false;
    bool m_stopping = false;
    std::thread m_thread;
};

class CLoopbackInput final : public IMidiInputPort {
public:
    CLoopbackInput(CLoopbackDriver& driver, UINT port) : m_driver(driver), m_port(port) {}
    ~CLoopbackInput() override { m_driver.Attach(m_port, nullptr); }

private:
    // A plain reference: the driver must outlive its ports, which is why loopbacks are exchanged
    // only with no device open.
    CLoopbackDriver& m_driver;
    UINT m_port;
};

class CLoopbackOutput final : public IMidiOutputPort {
public:
    CLoopbackOutput(CLoopbackDriver& driver, UINT port) : m_driver(driver), m_port(port) {}
    MMRESULT Send(const BYTE* bytes, std::size_t count) override
    {
        return m_driver.Queue(m_port, bytes, count) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
    }

private:
    CLoopbackDriver& m_driver;
    UINT m_port;
};

std::unique_ptr<IMidiInputPort> CLoopbackDriver::OpenInput(UINT id, IMidiByteSink& sink, MMRESULT& error)
{
    if (id >= m_sinks.size()) {
        error = MMSYSERR_BADDEVICEID;
        return nullptr;
    }
    if (!Attach(id, &sink)) {
        error = MMSYSERR_ALLOCATED;
        return nullptr;
    }
    return std::make_unique<CLoopbackInput>(*this, id);
}

std::unique_ptr<IMidiOutputPort> CLoopbackDriver::OpenOutput(UINT id, MMRESULT& error)
{
    if (id >= m_sinks.size()) {
        error = MMSYSERR_BADDEVICEID;
        return nullptr;
    }
    // Outputs are not recorded, so several may be open on one port, while a second input on a port
    // is refused.
    return std::make_unique<CLoopbackOutput>(*this, id);
}

std::mutex g_loopbackLock;
CLoopbackDriver* g_loopback = nullptr; // owned by the MIDI functions while installed

} // namespace

void UseMidiLoopback(int ports)
{
    auto driver = std::make_unique<CLoopbackDriver>(ports);
    std::lock_guard<std::mutex> lock(g_loopbackLock);
    g_loopback = driver.get();
    InstallMidiDriver(std::move(driver));
}

void UseSystemMidi()
{
    std::lock_guard<std::mutex> lock(g_loopbackLock);
    // Cleared before InstallMidiDriver destroys the loopback, and under the lock, so no inject or
    // flush can reach a driver that is going away.
    g_loopback = nullptr;
    InstallMidiDriver(nullptr);
}

bool InjectMidiLoopbackBytes(int port, const std::vector<BYTE>& bytes)
{
    std::lock_guard<std::mutex> lock(g_loopbackLock);
    return g_loopback != nullptr && port >= 0 && g_loopback->Queue(static_cast<UINT>(port), bytes.data(), bytes.size());
}

void FlushMidiLoopback()
{
    std::lock_guard<std::mutex> lock(g_loopbackLock);
    if (g_loopback != nullptr)
        g_loopback->Flush();
}
