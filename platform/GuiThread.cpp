#include "platform/GuiThread.h"

#include <cstdio>
#include <exception>
#include <future>
#include <stdexcept>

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
    std::promise<void> done;
    std::future<void> result = done.get_future();
    {
        std::lock_guard lock(m_stateMutex);
        if (!m_running)
            throw std::logic_error("the GUI thread has stopped");
        m_loop.PostCall([&call, &done] {
            try {
                call();
                done.set_value();
            } catch (...) {
                done.set_exception(std::current_exception());
            }
        });
    }
    result.get();
}

CGuiThread& GetGuiThread()
{
    static CGuiThread thread(GetGuiLoop());
    return thread;
}
