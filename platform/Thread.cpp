/*
 * Runs a function on a std::thread and adds what join lacks, a wait with a timeout. The owner and
 * the running lambda share one State: started tells Start that the id is set, ended tells Wait and
 * IsRunning that the body is done.
 */
#include "platform/Thread.h"

#include "platform/DebugOutput.h"

#include <exception>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

DWORD GetCurrentThreadId()
{
    thread_local const DWORD id = static_cast<DWORD>(gettid());
    return id;
}

namespace qm {

// Shared with the running thread, so that a detached thread never touches
// a freed owner.
struct Thread::State {
    CEvent started{FALSE, TRUE};
    // Has to stay set once signalled, since IsRunning and Wait may both test it, more than once.
    CEvent ended{FALSE, TRUE};
    DWORD id = 0;
};

namespace {

// Swallowing the exception also lets the lambda go on to signal ended; otherwise std::terminate
// would end the process.
void RunBody(const std::function<void()>& body)
{
    try {
        body();
    } catch (const std::exception& e) {
        OutputDebugStringA(("Unhandled exception in thread: " + std::string(e.what()) + "\r\n").c_str());
    } catch (...) {
        OutputDebugStringA("Unhandled exception in thread\r\n");
    }
}

// Thread priorities as nice values of the thread.
constexpr struct {
    int priority;
    // Runs opposite to the priority: the lower the nice value, the more processor time.
    int nice;
} kPriorityNice[] = {
    {THREAD_PRIORITY_IDLE, 19},           {THREAD_PRIORITY_LOWEST, 10},       {THREAD_PRIORITY_BELOW_NORMAL, 5},
    {THREAD_PRIORITY_NORMAL, 0},          {THREAD_PRIORITY_ABOVE_NORMAL, -5}, {THREAD_PRIORITY_HIGHEST, -10},
    {THREAD_PRIORITY_TIME_CRITICAL, -20},
};

} // namespace

Thread::~Thread()
{
    if (!m_thread.joinable())
        return;
    // A thread that destroys its own Thread object cannot wait for itself.
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        m_thread.join();
}

bool Thread::Start(std::function<void()> body)
{
    if (m_thread.joinable()) {
        if (IsRunning())
            return false;
        // A finished thread stays joinable, and assigning over a joinable std::thread calls
        // std::terminate.
        m_thread.join();
    }
    auto state = std::make_shared<State>();
    try {
        m_thread = std::thread([state, body = std::move(body)] {
            state->id = GetCurrentThreadId();
            state->started.SetEvent();
            RunBody(body);
            state->ended.SetEvent();
        });
    } catch (const std::system_error&) {
        // m_state is still that of the previous thread here, so GetId keeps its old answer.
        return false;
    }
    state->started.Lock();
    m_state = std::move(state);
    return true;
}

bool Thread::Wait(DWORD timeoutMs)
{
    if (!m_thread.joinable())
        return true;
    if (m_thread.get_id() == std::this_thread::get_id())
        return false;
    if (!m_state->ended.Lock(timeoutMs))
        return false;
    // Short, because ended is the last thing the lambda signals before it returns.
    m_thread.join();
    return true;
}

void Thread::Detach()
{
    if (m_thread.joinable())
        m_thread.detach();
    // The running lambda holds its own reference; this object now reports id 0 and can Start
    // again.
    m_state.reset();
}

bool Thread::IsRunning() const
{
    return m_state && !m_state->ended.Lock(0);
}

DWORD Thread::GetId() const
{
    return m_state ? m_state->id : 0;
}

bool Thread::SetPriority(int priority)
{
    if (!IsRunning())
        return false;
    for (const auto& row : kPriorityNice) {
        // Linux applies this to the single thread whose id is given. A value without a row, such
        // as 3, is refused.
        if (row.priority == priority)
            return setpriority(PRIO_PROCESS, static_cast<id_t>(m_state->id), row.nice) == 0;
    }
    return false;
}

} // namespace qm
