#include "platform/GuiThread.h"

#include <condition_variable>
#include <cstdio>
#include <exception>
#include <memory>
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
// is destroyed before the loop.
struct ProcessGuiThread {
    explicit ProcessGuiThread(CMessageLoop& l) : loop(l) {}

    CMessageLoop& loop;
    std::mutex mutex; // guards thread; taken before CGuiThread's and the loop's locks
    std::unique_ptr<CGuiThread> thread;
};

ProcessGuiThread& GetProcessGuiThread()
{
    static ProcessGuiThread process(GetGuiLoop());
    return process;
}

} // namespace

// The thread reaches only the loop, so it may outlive a CGuiThread that is
// destroyed on the thread itself.
CGuiThread::CGuiThread(CMessageLoop& loop) : m_loop(loop), m_thread([target = &loop] { Main(*target); }) {}

CGuiThread::~CGuiThread()
{
    {
        std::lock_guard lock(m_stateMutex);
        m_running = false;
        m_loop.PostQuitMessage();
    }
    if (IsCurrent())
        m_thread.detach();
    else
        m_thread.join();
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
        if (!m_running)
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
    std::lock_guard lock(process.mutex);
    if (!process.thread)
        process.thread = std::make_unique<CGuiThread>(process.loop);
    return *process.thread;
}

void StopGuiThread()
{
    ProcessGuiThread& process = GetProcessGuiThread();
    std::unique_ptr<CGuiThread> stopped;
    {
        std::lock_guard lock(process.mutex);
        stopped = std::move(process.thread);
    }
    stopped.reset(); // joins; outside the lock, as the calls it still runs may ask for GetGuiThread
}
