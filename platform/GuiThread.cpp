#include "platform/GuiThread.h"

#include <condition_variable>
#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>

namespace {

// What a caller of RunSync waits for. The GUI thread sets done and notifies
// while it holds the mutex, so the waiter, which owns the hand-off on its
// stack, cannot return and free it before the GUI thread is done with it.
struct SyncHandOff {
    std::mutex mutex; // guards done and error; a leaf lock
    std::condition_variable finished;
    bool done = false;
    std::exception_ptr error;
};

// The process's GUI thread. Built on first use, after the loop it runs, so it
// is destroyed before the loop; kept until the process ends, so that no
// reference to it is left dangling by a stop.
struct ProcessGuiThread {
    explicit ProcessGuiThread(CMessageLoop& l) : loop(l) {}

    CMessageLoop& loop;
    std::mutex mutex; // guards making thread; never held while waiting for the thread
    std::optional<CGuiThread> thread;
};

ProcessGuiThread& GetProcessGuiThread()
{
    static ProcessGuiThread process(GetGuiLoop());
    return process;
}

} // namespace

CGuiThread::CGuiThread(CMessageLoop& loop) : m_loop(loop)
{
    Start();
}

CGuiThread::~CGuiThread()
{
    if (!IsCurrent()) {
        Stop();
        return;
    }
    // Destroyed by a call on the thread itself: the thread reaches only the
    // loop from here on, so it may outlive the object; it ends its loop
    // after the calls posted so far.
    std::lock_guard lock(m_stateMutex);
    m_state = State::Stopping;
    m_loop.PostQuitMessage();
    m_thread.detach();
}

bool CGuiThread::IsRunning()
{
    std::lock_guard lock(m_stateMutex);
    return m_state == State::Running;
}

void CGuiThread::Start()
{
    if (IsCurrent())
        return;
    std::unique_lock lock(m_stateMutex);
    m_stopped.wait(lock, [this] { return m_state != State::Stopping; });
    if (m_state == State::Running)
        return;
    m_thread = std::thread([this, target = &m_loop] {
        m_id.store(std::this_thread::get_id());
        Main(*target);
    });
    m_state = State::Running;
}

void CGuiThread::Stop()
{
    if (IsCurrent())
        throw std::logic_error("the GUI thread cannot stop itself");
    std::thread stopping;
    {
        std::unique_lock lock(m_stateMutex);
        // A stop that another thread makes ends first: the caller may pump
        // the loop itself once this returns.
        m_stopped.wait(lock, [this] { return m_state != State::Stopping; });
        if (m_state == State::Stopped)
            return;
        m_state = State::Stopping;
        m_loop.PostQuitMessage();
        stopping = std::move(m_thread);
    }
    // Outside the lock: the calls still to run may use RunSync or Start,
    // which run at once on the thread itself.
    stopping.join();
    std::lock_guard lock(m_stateMutex);
    m_id.store(std::thread::id());
    m_state = State::Stopped;
    m_stopped.notify_all(); // under the lock, where the waiters read the state
}

void CGuiThread::Main(CMessageLoop& loop)
{
    // No exception leaves the thread: a failing timer or message is
    // reported and the loop goes on.
    for (;;) {
        try {
            loop.Run();
            return;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "GUI thread: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "GUI thread: unknown exception\n");
        }
    }
}

void CGuiThread::RunSync(const std::function<void()>& call)
{
    if (IsCurrent()) {
        call();
        return;
    }
    SyncHandOff handOff;
    {
        std::lock_guard lock(m_stateMutex);
        if (m_state != State::Running)
            throw std::logic_error("the GUI thread has stopped");
        m_loop.PostCall([&call, &handOff] {
            std::exception_ptr error;
            try {
                call();
            } catch (...) {
                error = std::current_exception();
            }
            std::lock_guard done(handOff.mutex);
            handOff.error = error;
            handOff.done = true;
            handOff.finished.notify_one();
        });
    }
    std::unique_lock lock(handOff.mutex);
    handOff.finished.wait(lock, [&handOff] { return handOff.done; });
    if (handOff.error)
        std::rethrow_exception(handOff.error);
}

CGuiThread& GetGuiThread()
{
    ProcessGuiThread& process = GetProcessGuiThread();
    CGuiThread* thread = nullptr;
    {
        std::lock_guard lock(process.mutex);
        if (!process.thread)
            process.thread.emplace(process.loop);
        thread = &*process.thread;
    }
    thread->Start(); // outside the lock: it waits for a stop in progress, whose last calls may ask for the thread
    return *thread;
}

void StopGuiThread()
{
    ProcessGuiThread& process = GetProcessGuiThread();
    CGuiThread* thread = nullptr;
    {
        std::lock_guard lock(process.mutex);
        if (process.thread)
            thread = &*process.thread;
    }
    if (thread)
        thread->Stop(); // outside the lock, as the calls it still runs may ask for GetGuiThread
}
