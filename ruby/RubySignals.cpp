#include "ruby/RubySignals.h"

#include "ruby/RubyApi.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>
#include <pthread.h>

namespace {

// The count shared by the copies. Made once per process and never freed,
// so that it outlives the copy that made it; plain data, so no code of that
// copy is needed to use it.
struct CSharedChildSignal {
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    int holders = 0;                 // under mutex
    bool managed = false;            // the host had the default and the interpreter put its handler in
    bool removed = false;            // under mutex: the default is back
    struct sigaction interpreter {}; // the interpreter's handler
};

std::atomic<CSharedChildSignal*> g_shared{nullptr};

// Where the copies find the count: an internal instance variable of the
// Process module, which Ruby code cannot name.
ID SharedId()
{
    return rb_intern("__quillmere_child_signal");
}

bool SameHandler(const struct sigaction& one, const struct sigaction& other)
{
    return (one.sa_flags & SA_SIGINFO) == (other.sa_flags & SA_SIGINFO)
           && ((one.sa_flags & SA_SIGINFO) ? one.sa_sigaction == other.sa_sigaction
                                           : one.sa_handler == other.sa_handler);
}

bool IsDefault(const struct sigaction& action)
{
    return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_DFL;
}

// This copy's: the shared count's arrival, and the holds taken before it
// arrived (a component made while the copy's start-up turn had not yet run
// on the Ruby thread), which it takes over then. Always taken before the
// shared count's own mutex.
std::mutex g_arrival;
int g_waitingHolds = 0; // under g_arrival

// Adds holds to the shared count; its mutex is held. The interpreter's
// handler comes back where the last holder had taken it away.
void AddHolds(CSharedChildSignal& shared, int holds)
{
    if (holds <= 0)
        return;
    if (shared.holders == 0 && shared.removed) {
        // Only over the default: a handler the host has put in since stays.
        struct sigaction now {};
        if (sigaction(SIGCHLD, nullptr, &now) == 0 && IsDefault(now))
            sigaction(SIGCHLD, &shared.interpreter, nullptr);
        shared.removed = false;
    }
    shared.holders += holds;
}

// Publishes the shared count to this copy and hands it the holds taken so far.
void Arrive(CSharedChildSignal* shared)
{
    std::lock_guard<std::mutex> arrival(g_arrival);
    g_shared = shared;
    pthread_mutex_lock(&shared->mutex);
    AddHolds(*shared, std::exchange(g_waitingHolds, 0));
    pthread_mutex_unlock(&shared->mutex);
}

} // namespace

CSignalDispositions CSignalDispositions::Save()
{
    CSignalDispositions saved;
    for (int sig = 1; sig < NSIG; ++sig)
        saved.m_saved[sig] = sigaction(sig, nullptr, &saved.m_actions[sig]) == 0;
    return saved;
}

bool CSignalDispositions::WasDefault(int signal) const
{
    return signal > 0 && signal < NSIG && m_saved[signal] && IsDefault(m_actions[signal]);
}

bool CSignalDispositions::InterpreterKeepsWhenDefault(int signal)
{
    return signal == SIGVTALRM || signal == SIGCHLD;
}

void CSignalDispositions::RestoreAfterInterpreterStart() const
{
    for (int sig = 1; sig < NSIG; ++sig) {
        if (!m_saved[sig] || sig == SIGKILL || sig == SIGSTOP)
            continue;
        if (IsDefault(m_actions[sig]) && InterpreterKeepsWhenDefault(sig)) {
            if (sig == SIGCHLD) {
                struct sigaction now {};
                if (sigaction(sig, nullptr, &now) == 0 && !IsDefault(now)) {
                    now.sa_flags |= SA_RESTART;
                    sigaction(sig, &now, nullptr);
                }
            }
            continue;
        }
        sigaction(sig, &m_actions[sig], nullptr);
    }
}

void CInterpreterChildSignal::MakeShared(const CSignalDispositions& before)
{
    auto* shared = new CSharedChildSignal(); // for the life of the process
    if (before.WasDefault(SIGCHLD) && sigaction(SIGCHLD, nullptr, &shared->interpreter) == 0)
        shared->managed = !IsDefault(shared->interpreter);
    rb_ivar_set(rb_mProcess, SharedId(), ULONG2NUM(reinterpret_cast<std::uintptr_t>(shared)));
    Arrive(shared);
}

void CInterpreterChildSignal::FindShared()
{
    if (g_shared.load())
        return;
    const VALUE address = rb_ivar_get(rb_mProcess, SharedId());
    if (RB_INTEGER_TYPE_P(address))
        Arrive(reinterpret_cast<CSharedChildSignal*>(static_cast<std::uintptr_t>(NUM2ULONG(address))));
}

void CInterpreterChildSignal::Hold()
{
    std::lock_guard<std::mutex> arrival(g_arrival);
    if (m_held)
        return;
    m_held = true;
    CSharedChildSignal* shared = g_shared.load();
    if (!shared) {
        ++g_waitingHolds; // counted once the start-up turn has found the count
        return;
    }
    pthread_mutex_lock(&shared->mutex);
    AddHolds(*shared, 1);
    pthread_mutex_unlock(&shared->mutex);
}

CInterpreterChildSignal::~CInterpreterChildSignal()
{
    std::lock_guard<std::mutex> arrival(g_arrival);
    if (!m_held)
        return;
    CSharedChildSignal* shared = g_shared.load();
    if (!shared) {
        --g_waitingHolds;
        return;
    }
    pthread_mutex_lock(&shared->mutex);
    if (--shared->holders == 0 && shared->managed) {
        struct sigaction now {};
        if (sigaction(SIGCHLD, nullptr, &now) == 0 && SameHandler(now, shared->interpreter)) {
            struct sigaction standard {};
            standard.sa_handler = SIG_DFL;
            sigemptyset(&standard.sa_mask);
            sigaction(SIGCHLD, &standard, nullptr);
            shared->removed = true;
        }
    }
    pthread_mutex_unlock(&shared->mutex);
}
