/*
 * Queues posted messages and calls, keeps timers in a map ordered by creation serial, and
 * dispatches them on the pumping thread. Posting changes the queue under m_mutex and writes to an
 * eventfd, which ends the poll in WaitForWork. Pump and PumpOne choose work under that mutex and
 * release it before running a handler, so a handler may post, set timers or pump again. Windows
 * and timers are looked up afresh just before their handler runs, so work for a window detached or
 * a timer killed meanwhile is dropped. Run alternates Pump and WaitForWork until a quit has
 * arrived and the queue is empty.
 */
#include "platform/MessageLoop.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <utility>
#include <system_error>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

// The eventfd must be nonblocking: WaitForWork reads it after each poll, also when a timeout or an
// event source ended the poll and the count is zero, and a blocking read would then hang.
CMessageLoop::CMessageLoop(IClock& clock) : m_wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), m_clock(&clock)
{
    if (m_wakeFd < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
}

CMessageLoop::~CMessageLoop()
{
    close(m_wakeFd);
}

void CMessageLoop::Signal()
{
    const std::uint64_t one = 1;
    // A full counter already wakes the waiter; nothing is lost when this fails.
    [[maybe_unused]] const ssize_t written = write(m_wakeFd, &one, sizeof one);
}

// Ignores null and a source already present; a second entry would dispatch its events twice in one
// pump and poll its descriptor twice.
void CMessageLoop::AddEventSource(IEventSource* source)
{
    if (source && std::find(m_sources.begin(), m_sources.end(), source) == m_sources.end())
        m_sources.push_back(source);
}

void CMessageLoop::RemoveEventSource(IEventSource* source)
{
    std::erase(m_sources, source);
}

IClock& CMessageLoop::GetClock() const
{
    std::lock_guard lock(m_mutex);
    return *m_clock;
}

// Old due times mean nothing on the new clock, so each timer is set to one full period from its
// present time. A timer with elapse 50 that had 5 ms left waits 50 ms again.
void CMessageLoop::SetClock(IClock& clock)
{
    std::lock_guard lock(m_mutex);
    m_clock = &clock;
    const ULONGLONG now = clock.NowMs();
    for (auto& [serial, timer] : m_timers)
        timer.due = now + timer.elapse;
}

// Attaching a handle a second time replaces its procedure and keeps its timers and queued
// messages.
void CMessageLoop::AttachWindow(HWND hWnd, IWindowProc* proc)
{
    std::lock_guard lock(m_mutex);
    if (hWnd && proc)
        m_windows[hWnd] = proc;
}

// Posted calls have no window and stay. A message that a running Pump has already taken out of
// m_posted is not erased here; Dispatch drops it because it no longer finds the window.
void CMessageLoop::DetachWindow(HWND hWnd)
{
    std::lock_guard lock(m_mutex);
    m_windows.erase(hWnd);
    std::erase_if(m_timers, [hWnd](const auto& entry) { return entry.second.window == hWnd; });
    std::erase_if(m_posted, [hWnd](const Posted& p) { return p.window == hWnd && !p.call; });
}

CMessageLoop::TimerMap::iterator CMessageLoop::FindTimer(HWND hWnd, UINT_PTR idEvent)
{
    return std::find_if(m_timers.begin(), m_timers.end(),
                        [&](const auto& entry) { return entry.second.window == hWnd && entry.second.id == idEvent; });
}

// Called under m_mutex. Skips 0, which SetTimer takes as a request for a new thread timer, and ids
// still in use, which matters once the counter has wrapped round.
UINT_PTR CMessageLoop::NewThreadTimerId()
{
    for (;;) {
        const UINT_PTR id = m_nextThreadTimerId++;
        if (id != 0 && FindTimer(nullptr, id) == m_timers.end())
            return id;
    }
}

UINT_PTR CMessageLoop::SetTimer(HWND hWnd, UINT_PTR idEvent, UINT elapse, TIMERPROC proc)
{
    std::lock_guard lock(m_mutex);
    if (hWnd && !m_windows.contains(hWnd))
        return 0;
    elapse = std::max(elapse, USER_TIMER_MINIMUM);
    const ULONGLONG due = m_clock->NowMs() + elapse;
    auto it = FindTimer(hWnd, idEvent);
    // Id 0 is an ordinary id for a window's timer but asks for a new timer when there is no
    // window. A restart keeps the timer's serial, and so its place among timers due at the same
    // time.
    if (it != m_timers.end() && (hWnd || idEvent != 0)) {
        it->second.elapse = elapse;
        it->second.proc = proc;
        it->second.due = due;
        return idEvent;
    }
    const UINT_PTR id = hWnd ? idEvent : NewThreadTimerId();
    m_timers.emplace(m_nextSerial++, Timer{hWnd, id, elapse, proc, due});
    Signal();
    return id;
}

BOOL CMessageLoop::KillTimer(HWND hWnd, UINT_PTR idEvent)
{
    std::lock_guard lock(m_mutex);
    auto it = FindTimer(hWnd, idEvent);
    if (it == m_timers.end())
        return FALSE;
    m_timers.erase(it);
    return TRUE;
}

// The check and the push share one lock, so a window cannot be detached between them and leave a
// message behind. The empty call in the entry is what marks it as a message.
BOOL CMessageLoop::PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard lock(m_mutex);
    if (!hWnd || !m_windows.contains(hWnd))
        return FALSE;
    m_posted.push_back(Posted{hWnd, message, wParam, lParam, {}});
    Signal();
    return TRUE;
}

void CMessageLoop::PostCall(std::function<void()> call)
{
    std::lock_guard lock(m_mutex);
    m_posted.push_back(Posted{nullptr, 0, 0, 0, std::move(call)});
    Signal();
}

void CMessageLoop::PostQuitMessage()
{
    std::lock_guard lock(m_mutex);
    m_quit = true;
    Signal();
}

// The lock ends before the procedure runs. The mutex is not recursive, so a procedure that posts
// or sets a timer would otherwise lock up on it.
LRESULT CMessageLoop::SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    IWindowProc* proc = nullptr;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_windows.find(hWnd);
        if (it != m_windows.end())
            proc = it->second;
    }
    return proc ? proc->WindowProc(hWnd, message, wParam, lParam) : 0;
}

// An entry with a call is a call, any other a message. The window is looked up now, not when the
// message was posted, since an earlier dispatch may have detached it.
void CMessageLoop::Dispatch(Posted& posted)
{
    if (posted.call) {
        posted.call();
        return;
    }
    IWindowProc* proc = nullptr;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_windows.find(posted.window);
        if (it != m_windows.end())
            proc = it->second;
    }
    if (proc)
        proc->WindowProc(posted.window, posted.message, posted.wParam, posted.lParam);
}

// Runs one timer that the caller found due at now; false when it no longer is. It works on a copy,
// as the handler may kill or restart the timer while it runs.
bool CMessageLoop::FireTimer(ULONGLONG serial, ULONGLONG now)
{
    Timer timer;
    IWindowProc* windowProc = nullptr;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_timers.find(serial);
        // Killed or restarted by an earlier dispatch of this pump.
        if (it == m_timers.end() || it->second.due > now)
            return false;
        timer = it->second;
        // The next tick is reckoned from the old due time, so small delays do not add up: due 100,
        // elapse 10, now 104 gives 110. When that has passed too, the missed ticks are dropped: at
        // now 135, 110 becomes 145. This precedes the handler, so a handler's own SetTimer is not
        // overwritten.
        it->second.due += timer.elapse;
        if (it->second.due <= now)
            it->second.due = now + timer.elapse;
        if (!timer.proc) {
            auto w = m_windows.find(timer.window);
            if (w != m_windows.end())
                windowProc = w->second;
        }
    }
    if (timer.proc)
        timer.proc(timer.window, WM_TIMER, timer.id, static_cast<DWORD>(now));
    else if (windowProc)
        windowProc->WindowProc(timer.window, WM_TIMER, timer.id, 0);
    return true;
}

int CMessageLoop::Pump()
{
    int dispatched = 0;
    for (IEventSource* source : std::vector<IEventSource*>(m_sources))
        source->DispatchEvents();
    std::deque<Posted> posted;
    {
        std::lock_guard lock(m_mutex);
        CheckPumpingThread();
        m_lastPumper = std::this_thread::get_id();
        // Taking the whole queue at once bounds the pump: a call that posts itself again runs once
        // per pump and cannot keep the timers below from their turn.
        posted.swap(m_posted);
    }
    // What a dispatch posts waits for the next pump.
    while (!posted.empty()) {
        Posted next = std::move(posted.front());
        posted.pop_front();
        // The entry that threw is gone and is not tried again.
        try {
            Dispatch(next);
        } catch (...) {
            // The rest stays queued, ahead of what was posted meanwhile.
            std::lock_guard lock(m_mutex);
            m_posted.insert(m_posted.begin(), std::make_move_iterator(posted.begin()),
                            std::make_move_iterator(posted.end()));
            throw;
        }
        ++dispatched;
    }

    // The time is read once, after the posted work, and the due serials are gathered before any
    // timer runs. A timer created by a handler therefore waits for a later pump.
    ULONGLONG now;
    std::vector<std::pair<ULONGLONG, ULONGLONG>> due; // (due time, serial)
    {
        std::lock_guard lock(m_mutex);
        now = m_clock->NowMs();
        for (const auto& [serial, timer] : m_timers)
            if (timer.due <= now)
                due.emplace_back(timer.due, serial);
    }
    // Pairs compare by due time, then by serial. (100, 7), (90, 9) and (100, 3) run as 9, 3, 7.
    std::sort(due.begin(), due.end());
    for (const auto& [time, serial] : due)
        if (FireTimer(serial, now))
            ++dispatched;
    return dispatched;
}

// Serials start at 1, so 0 is free to mean none. The map is walked in creation order and only an
// earlier due time replaces the best, so the older of two equal timers wins.
ULONGLONG CMessageLoop::EarliestDueTimer(ULONGLONG now) const
{
    const Timer* best = nullptr;
    ULONGLONG bestSerial = 0;
    for (const auto& [serial, timer] : m_timers)
        if (timer.due <= now && (!best || timer.due < best->due)) {
            best = &timer;
            bestSerial = serial;
        }
    return bestSerial;
}

// Posted calls are not counted, as they have no message number. A timer counts as WM_TIMER, so a
// limit below that leaves timers out.
bool CMessageLoop::HasPending(UINT maxMessage) const
{
    std::lock_guard lock(m_mutex);
    if (std::any_of(m_posted.begin(), m_posted.end(),
                    [maxMessage](const Posted& p) { return !p.call && p.message <= maxMessage; }))
        return true;
    return maxMessage >= WM_TIMER && EarliestDueTimer(m_clock->NowMs()) != 0;
}

bool CMessageLoop::HasPendingMessage(UINT message) const
{
    std::lock_guard lock(m_mutex);
    return std::any_of(m_posted.begin(), m_posted.end(),
                       [message](const Posted& p) { return !p.call && p.message == message; });
}

bool CMessageLoop::IsPumpingThread() const
{
    std::lock_guard lock(m_mutex);
    return m_runner == std::thread::id() || m_runner == std::this_thread::get_id();
}

bool CMessageLoop::IsHomeThread() const
{
    std::lock_guard lock(m_mutex);
    const std::thread::id home = m_runner != std::thread::id() ? m_runner : m_lastPumper;
    return home == std::thread::id() || home == std::this_thread::get_id();
}

// Takes the first message within the limit even from behind calls or higher messages, which keep
// their places. Event sources are not dispatched here. A due timer is considered when no such
// message waits.
bool CMessageLoop::PumpOne(UINT maxMessage)
{
    std::optional<Posted> posted;
    ULONGLONG serial = 0;
    ULONGLONG now = 0;
    {
        std::lock_guard lock(m_mutex);
        CheckPumpingThread();
        m_lastPumper = std::this_thread::get_id();
        auto it = std::find_if(m_posted.begin(), m_posted.end(),
                               [maxMessage](const Posted& p) { return !p.call && p.message <= maxMessage; });
        if (it != m_posted.end()) {
            posted = std::move(*it);
            m_posted.erase(it);
        } else if (maxMessage >= WM_TIMER) {
            now = m_clock->NowMs();
            serial = EarliestDueTimer(now);
        }
    }
    if (posted) {
        Dispatch(*posted);
        return true;
    }
    return serial != 0 && FireTimer(serial, now);
}

// No runner means that any thread may pump. The runner itself passes too, which lets a handler
// pump in a nested loop.
void CMessageLoop::CheckPumpingThread() const
{
    if (m_runner != std::thread::id() && m_runner != std::this_thread::get_id())
        throw std::logic_error("the message loop runs on another thread");
}

void CMessageLoop::Run()
{
    std::thread::id previous;
    {
        std::lock_guard lock(m_mutex);
        CheckPumpingThread();
        // A Run nested in a handler finds its own thread here; putting the previous value back
        // keeps the outer Run the runner when the inner one ends.
        previous = std::exchange(m_runner, std::this_thread::get_id());
    }
    struct RunnerReset {
        CMessageLoop& loop;
        std::thread::id previous;
        bool quitting = false;
        ~RunnerReset()
        {
            std::lock_guard lock(loop.m_mutex);
            loop.m_runner = previous;
            // A call that throws after the quit was taken leaves Run early:
            // the quit stays for the next Run, which drains what is left and
            // ends, as this one would have.
            if (quitting && std::uncaught_exceptions() > 0)
                loop.m_quit = true;
            // A thread that leaves Run (the GUI thread stopping) no longer stands for the GUI thread.
            if (loop.m_lastPumper == std::this_thread::get_id())
                loop.m_lastPumper = std::thread::id();
        }
    } reset{*this, previous};
    bool& quitting = reset.quitting;
    for (;;) {
        Pump();
        {
            std::lock_guard lock(m_mutex);
            if (m_quit) {
                m_quit = false;
                quitting = true;
            }
            // Taking the quit does not end the loop while posts remain. If A is posted before the
            // quit and A posts B, the first pump runs A, the second runs B, and then Run returns.
            // WaitForWork is skipped meanwhile.
            if (quitting && m_posted.empty())
                return;
        }
        if (!quitting)
            WaitForWork();
    }
}

// May return with nothing to do, so callers loop. An early return leaves the eventfd's count
// standing, for example, and the next poll then ends at once.
void CMessageLoop::WaitForWork()
{
    int timeout = -1; // milliseconds; -1 waits until woken
    {
        std::lock_guard lock(m_mutex);
        // A pending quit is no work: Run sees it before it waits, and a loop
        // nested in a handler (a modal box) must go on waiting until its own
        // end, after which Run quits.
        if (m_woken || !m_posted.empty()) {
            m_woken = false;
            return;
        }
        // The largest value stands for no timer and leaves the wait unlimited. With timers due at
        // 1500 and 1800 and the clock at 1200, the timeout is 300. Longer waits are cut to what an
        // int holds; Run then simply waits again.
        ULONGLONG next = ~0ULL;
        for (const auto& [serial, timer] : m_timers)
            next = std::min(next, timer.due);
        if (next != ~0ULL) {
            const ULONGLONG now = m_clock->NowMs();
            if (next <= now)
                return;
            timeout = static_cast<int>(std::min<ULONGLONG>(next - now, 0x7FFFFFFF));
        }
    }
    std::vector<pollfd> fds{{m_wakeFd, POLLIN, 0}};
    for (IEventSource* source : m_sources) {
        // Events already read from the descriptor no longer make it readable, so the poll could
        // sleep while they wait.
        if (source->HasQueuedEvents())
            return;
        fds.push_back({source->GetFileDescriptor(), POLLIN, 0});
    }
    // What is posted after the check above signals the eventfd, so the poll
    // returns at once.
    poll(fds.data(), fds.size(), timeout);
    std::uint64_t count;
    // One read sets the count back to zero however many signals were added, so a burst of posts
    // ends a single wait.
    [[maybe_unused]] const ssize_t drained = read(m_wakeFd, &count, sizeof count);
    std::lock_guard lock(m_mutex);
    m_woken = false;
}

// The flag keeps a wake that comes before the wait: WaitForWork then returns without polling.
void CMessageLoop::Wake()
{
    std::lock_guard lock(m_mutex);
    m_woken = true;
    Signal();
}

std::size_t CMessageLoop::TimerCount() const
{
    std::lock_guard lock(m_mutex);
    return m_timers.size();
}

CMessageLoop& GetGuiLoop()
{
    // Objects with static lifetime that use the loop in their destructors
    // (the sync queue, the GUI thread) reach it in their constructors, so it
    // is built before them and torn down after them, also when the library
    // is unloaded.
    static CMessageLoop loop(GetSystemClock());
    return loop;
}

UINT_PTR SetTimer(HWND hWnd, UINT_PTR idEvent, UINT elapse, TIMERPROC proc)
{
    return GetGuiLoop().SetTimer(hWnd, idEvent, elapse, proc);
}

BOOL KillTimer(HWND hWnd, UINT_PTR idEvent)
{
    return GetGuiLoop().KillTimer(hWnd, idEvent);
}

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return GetGuiLoop().PostMessage(hWnd, message, wParam, lParam);
}

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return GetGuiLoop().SendMessage(hWnd, message, wParam, lParam);
}
