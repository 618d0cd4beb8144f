#include "ruby/RubyHost.h"

#include "engine/Preferences.h"
#include "model/RunMode.h"
#include "engine/Synth.h"
#include "engine/TimedEventHeap.h"
#include "model/Inst.h"
#include "platform/DebugOutput.h"
#include "platform/ModuleFile.h"
#include "ruby/InstRubyEdit.h"
#include "ruby/RubyApi.h"
#include "ruby/RubyCopyScope.h"
#include "ruby/RubyEditGlobals.h"
#include "ruby/RubySignals.h"
#include "ruby/RubyStartup.h"
#include "ruby/RubyWorkItems.h"

#include <cstdlib>

namespace {

constexpr DWORD kStartWaitMs = 20000;
// How long a copy that is being unloaded waits for its leaving turn, behind
// the items of every copy queued before it.
constexpr DWORD kLeaveWaitMs = 10000;
constexpr DWORD kBusyWaitMs = 10;

// Set on the Ruby thread once it runs: items posted from there run at once.
thread_local bool t_onRubyThread = false;

void ReleaseThroughHost(std::unique_ptr<CTimedEventBase> event, bool discard)
{
    CRubyHost::GetInstance()->PostIfLive(std::move(event), discard);
}

// Housekeeping items must reach the Ruby thread even when they cannot be
// waited for: they release what Ruby holds for native objects.
bool MustReachRubyThread(const CTimedEventBase& item)
{
    if (item.m_carriesRubyWork)
        return true;
    const auto* work = dynamic_cast<const CRubyWorkItem*>(&item);
    return work && work->IsHousekeeping();
}

// A Ruby component whose work overran is switched off with its message.
void SwitchOff(CInstRubyEdit* component)
{
    if (component)
        component->SetErrorState(true, true);
}

// Outside the editor no time limit applies to Ruby code, but a poster waits
// no longer than this for one item: code that loops forever then switches
// its component off instead of hanging the host. The Ruby thread stays with
// that code, so later posts find it busy and switch their components off.
constexpr DWORD kWatchdogMs = 10000;

// The wait limit of one post: the watchdog's without the editor; in the
// editor none when "Ruby timeout" is positive (the limit then applies inside
// Ruby, per call) or 0, else its magnitude.
DWORD WaitLimit()
{
    if (GetRunMode() != 0)
        return kWatchdogMs;
    const int timeout = CPreferences::Get().m_rubyTimeout;
    if (timeout >= 0)
        return INFINITE;
    return static_cast<DWORD>(-static_cast<long long>(timeout));
}

CSynth* EngineOf(ITimedEventTarget* target)
{
    auto* component = dynamic_cast<CInst*>(target);
    return component ? SynthOf(component->GetEngine()) : nullptr;
}

} // namespace

namespace {
std::atomic<CRubyHost*> g_host{nullptr};

// Leaves the interpreter when the copy's static objects go: on unloading the
// copy, or at the end of the process. Made when the host starts, so it goes
// before the objects made earlier.
class CLeaveBeforeUnload {
public:
    static void Arm() { static CLeaveBeforeUnload guard; }
    ~CLeaveBeforeUnload()
    {
        if (CRubyHost* host = g_host.load())
            host->Leave();
    }
};

} // namespace

namespace qmruby {

bool OnInterpreterThread()
{
    CRubyHost* host = g_host.load();
    return host && host->IsReady() && (t_onRubyThread || ruby_native_thread_p());
}

} // namespace qmruby

CRubyHost* CRubyHost::GetInstance()
{
    static CRubyHost* const host = [] {
        auto* made = new CRubyHost(); // lives as long as the copy
        g_host = made;
        SetTimedEventReleaser(&ReleaseThroughHost);
        return made;
    }();
    return host;
}

bool CRubyHost::IsStarted()
{
    CRubyHost* host = g_host.load();
    return host && host->IsRunning();
}

CRubyHost::CRubyHost() : m_heap(std::make_unique<CTimedEventHeap>()) {}

void CRubyHost::Start()
{
    if (m_running)
        return;
    m_running = true;
    m_idle.ResetEvent();
    CLeaveBeforeUnload::Arm();
    if (!m_link.Connect(kStartWaitMs) || !m_link.Queue(&StartupTurn, this)) {
        // Posts find the host idle and not ready, and fail.
        OutputDebugStringA("The Ruby interpreter could not be started\n");
        m_idle.SetEvent();
        return;
    }
    // The interpreter's thread lives as long as the process, and its stack
    // holds return addresses into the library that started it: that library
    // stays loaded. Other copies that join the interpreter unload as usual.
    PinThisModule();
    // Start-up goes on after 20 s even when the interpreter is not ready;
    // posts then fail their busy check.
    m_idle.Lock(kStartWaitMs);
}

void CRubyHost::Leave()
{
    CSingleLock lock(&m_mutex, TRUE); // no post of this copy is under way
    if (!m_link.IsConnected())
        return;
    // A work turn asked for earlier may still be queued: it runs first, as
    // the pipe keeps the order, and so nothing of this copy is left in it
    // once the leaving turn has run.
    m_left.ResetEvent();
    if (m_link.Queue(&LeaveTurn, this))
        m_left.Lock(kLeaveWaitMs);
    m_link.Disconnect();
}

// ---- The copy's turns on the Ruby thread -------------------------------------------------
// Called from the interpreter's serving loop: nothing may be thrown into it.

// Runs one turn's body for the copy: marks the thread as the Ruby thread,
// keeps whatever the body throws or raises out of the serving loop (logged
// as failure) and then lets the host's threads see the host idle. A Ruby
// error that no call of the body caught must not leave the poster waiting
// for an idle host that never comes.
template <class Body>
void CRubyHost::RunTurn(void* context, const char* failure, Body body)
{
    struct Turn {
        CRubyHost* host;
        Body* body;
        const char* failure;
    };
    Turn turn{static_cast<CRubyHost*>(context), &body, failure};
    t_onRubyThread = true;
    int state = 0;
    qmruby::Protect(
        +[](Turn* t) -> VALUE {
            try {
                (*t->body)(*t->host);
            } catch (...) {
                OutputDebugStringA(t->failure);
            }
            return Qnil;
        },
        &turn, state);
    if (state != 0) {
        OutputDebugStringA(failure);
        qmruby::ClearPendingError();
    }
    turn.host->m_idle.SetEvent();
}

void CRubyHost::StartupTurn(void* context)
{
    RunTurn(context, "Ruby start-up failed\n", [](CRubyHost& host) {
        CInterpreterChildSignal::FindShared();
        RunRubyStartup(host.m_classes); // the scope, the encoding, the paths and the classes
        host.m_ready = true;
    });
}

void CRubyHost::WorkTurn(void* context)
{
    static_cast<CRubyHost*>(context)->m_turnRequested = false; // what is posted from now on asks for a turn of its own
    RunTurn(context, "A Ruby work item threw\n", [](CRubyHost& host) {
        if (host.m_ready)
            qmruby::DefineRubyEditGlobals();
        host.DrainQueue();
    });
}

void CRubyHost::LeaveTurn(void* context)
{
    RunTurn(context, "Leaving the Ruby interpreter threw\n", [](CRubyHost& host) {
        host.DrainQueue(); // the housekeeping that is still queued
        if (host.m_ready) {
            host.m_ready = false;
            qmruby::CloseCopyScope();
        }
    });
    static_cast<CRubyHost*>(context)->m_left.SetEvent();
}

void CRubyHost::RequestTurn()
{
    if (!m_turnRequested.exchange(true) && !m_link.Queue(&WorkTurn, this))
        m_turnRequested = false;
}

void CRubyHost::DrainQueue()
{
    m_draining = true;
    DropStaleDeferred();
    for (;;) {
        std::unique_ptr<CTimedEventBase> item;
        {
            std::lock_guard lock(m_queueMutex);
            item = m_heap->PopEarliest();
        }
        if (!item)
            break;
        if (item->m_carriesRubyWork) {
            item.reset(); // its destructor releases Ruby values, here
            continue;
        }
        m_currentTarget = item->GetOwner();
        if (m_ready)
            item->RunOnRubyThread();
        m_currentTarget = nullptr;
        {
            std::lock_guard lock(m_queueMutex);
            if (item.get() == m_waited)
                m_finished = std::move(item);
        }
        item.reset(); // an item nobody waits for any more ends here
    }
    m_draining = false;
}

void CRubyHost::HandOver(std::unique_ptr<CTimedEventBase> item)
{
    {
        std::lock_guard lock(m_queueMutex);
        m_heap->Push(std::move(item));
    }
    RequestTurn();
}

void CRubyHost::Wake()
{
    // Idle is reset before the turn is asked for: the turn signals idle
    // again only after it has emptied the heap.
    m_idle.ResetEvent();
    RequestTurn();
}

bool CRubyHost::PostAndWait(std::unique_ptr<CTimedEventBase>& item)
{
    if (!item)
        return false;
    const bool rubyData = item->m_carriesRubyWork;
    if (!m_running) {
        // No interpreter ever ran: what the item holds is plain words.
        if (rubyData)
            item.reset();
        return false;
    }
    if (t_onRubyThread) {
        // Code on the Ruby thread never waits for itself: it runs the item.
        if (rubyData) {
            item.reset();
            return true;
        }
        item->RunOnRubyThread();
        return true;
    }
    const bool mustRun = MustReachRubyThread(*item);
    if (!mustRun && !CPreferences::Get().m_rubyInterpreterOn)
        return false;

    // Taken now: a clean-up item destroys its target on the Ruby thread.
    ITimedEventTarget* const target = item->GetOwner();
    CInstRubyEdit* const overrunTarget = mustRun ? nullptr : dynamic_cast<CInstRubyEdit*>(target);
    CSynth* const synth = EngineOf(target);
    CSingleLock lock(&m_mutex, TRUE);
    item->m_time = m_postCounter;
    m_postCounter += 1.0;

    if (!m_idle.Lock(kBusyWaitMs)) {
        // Still running an item whose poster gave up, or never started.
        SwitchOff(overrunTarget);
        if (mustRun)
            HandOver(std::move(item));
        return false;
    }
    if (!m_ready) {
        // The interpreter did not come up: nothing can run, nothing is held.
        if (rubyData)
            item.reset();
        return false;
    }
    if (rubyData) {
        // Destroyed on the Ruby thread; nothing is deferred by it.
        {
            std::lock_guard queue(m_queueMutex);
            m_heap->Push(std::move(item));
        }
        Wake();
        m_idle.Lock(WaitLimit());
        return true;
    }

    const CTimedEventBase* const posted = item.get();
    {
        std::lock_guard queue(m_queueMutex);
        m_waited = posted;
        m_finished.reset();
        m_heap->Push(std::move(item));
    }
    Wake();

    bool ran = m_idle.Lock(WaitLimit());
    {
        std::lock_guard queue(m_queueMutex);
        if (m_finished.get() == posted) {
            item = std::move(m_finished);
            ran = true; // finished just as the wait ended
        }
        m_waited = nullptr; // an unfinished item now ends on the Ruby thread
    }
    if (!ran) {
        SwitchOff(overrunTarget);
        return false;
    }
    if (synth)
        FlushDeferred(synth);
    return true;
}

bool CRubyHost::Post(std::unique_ptr<CTimedEventBase> item)
{
    return PostAndWait(item);
}

void CRubyHost::PostIfLive(std::unique_ptr<CTimedEventBase> event, bool force)
{
    if (!event)
        return;
    if (!event->m_carriesRubyWork || force) {
        event.reset();
        return;
    }
    PostAndWait(event);
}

void CRubyHost::PostCreateGlobalValue(RubyValue* slot, RubyGlobalKind kind)
{
    std::unique_ptr<CTimedEventBase> item = std::make_unique<CTimedEventCreateGlobalValue>(slot, kind);
    if (PostAndWait(item) && item)
        static_cast<CTimedEventCreateGlobalValue&>(*item).Deliver();
}

void CRubyHost::PostFreeGlobalValue(RubyValue* slot)
{
    if (!slot || *slot == kRubyNil)
        return;
    // The item keeps the value itself, so the slot may go at once.
    Post(std::make_unique<CTimedEventFreeGlobalValue>(*slot));
    *slot = kRubyNil;
}

// ---- Deferred events -------------------------------------------------------------------

void CRubyHost::AppendDeferredValueEvent(std::unique_ptr<CTimedEventBase> event)
{
    std::lock_guard lock(m_deferredMutex);
    m_deferredValueEvents.push_back(std::move(event));
}

void CRubyHost::AppendDeferredGuiEvent(std::unique_ptr<CTimedEventBase> event)
{
    std::lock_guard lock(m_deferredMutex);
    m_deferredGuiEvents.push_back(std::move(event));
}

void CRubyHost::ClearDeferredEvents()
{
    std::vector<std::unique_ptr<CTimedEventBase>> values, gui;
    {
        std::lock_guard lock(m_deferredMutex);
        values.swap(m_deferredValueEvents);
        gui.swap(m_deferredGuiEvents);
    }
    // Destroyed outside the lock: destructors may release Ruby values.
}

std::size_t CRubyHost::DeferredEventCount() const
{
    std::lock_guard lock(m_deferredMutex);
    return m_deferredValueEvents.size() + m_deferredGuiEvents.size();
}

void CRubyHost::DropStaleDeferred()
{
    ClearDeferredEvents();
}

void CRubyHost::FlushDeferred(CSynth* synth)
{
    std::vector<std::unique_ptr<CTimedEventBase>> values, gui;
    {
        std::lock_guard lock(m_deferredMutex);
        values.swap(m_deferredValueEvents);
        gui.swap(m_deferredGuiEvents);
    }
    for (auto& event : values)
        synth->ScheduleEvent(std::move(event));
    for (auto& event : gui)
        synth->ScheduleGuiEvent(std::move(event));
}
