#include "platform/CrashGuard.h"

#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <ucontext.h>

namespace {

constexpr int kGuardedSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
constexpr size_t kAltStackBytes = 64 * 1024;

struct GuardFrame {
    sigjmp_buf jump;
    volatile DWORD faultAddress = 0;
};

// Non-null while this thread runs guarded code. Initial-exec TLS: the
// handler reads it on any thread, and must not allocate on first touch.
__attribute__((tls_model("initial-exec"))) thread_local GuardFrame* t_frame = nullptr;

struct sigaction g_previous[NSIG];
std::once_flag g_installed;

void ResumeDefault(int sig, const siginfo_t* info)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
    // A fault returns to the faulting instruction and ends the process
    // there; a signal that was sent is raised again.
    if (info->si_code <= 0)
        raise(sig);
}

void ChainToPrevious(int sig, siginfo_t* info, void* context)
{
    const struct sigaction& previous = g_previous[sig];
    if (previous.sa_flags & SA_SIGINFO) {
        if (previous.sa_sigaction)
            previous.sa_sigaction(sig, info, context);
        return;
    }
    if (previous.sa_handler == SIG_IGN) {
        // A fault cannot be ignored: returning would raise it forever.
        if (info->si_code > 0)
            ResumeDefault(sig, info);
        return;
    }
    if (previous.sa_handler == SIG_DFL) {
        ResumeDefault(sig, info);
        return;
    }
    previous.sa_handler(sig);
}

void OnProcessorException(int sig, siginfo_t* info, void* context)
{
    GuardFrame* frame = t_frame;
    if (!frame) {
        ChainToPrevious(sig, info, context);
        return;
    }
    t_frame = nullptr;
    frame->faultAddress = static_cast<DWORD>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_EIP]);
    // The jump does not restore the signal mask (saving it would cost a
    // system call per guarded call), so the signal is unblocked here.
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, sig);
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    siglongjmp(frame->jump, 1);
}

void InstallHandlers()
{
    struct sigaction action {};
    action.sa_sigaction = OnProcessorException;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int sig : kGuardedSignals)
        sigaction(sig, &action, &g_previous[sig]);
}

// Generated code that wrecks its stack pointer can only be caught on a
// stack of its own. A thread that has none gets one for its lifetime.
class AltStack {
public:
    AltStack()
    {
        stack_t current{};
        if (sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE))
            return; // the thread has one already
        m_memory.reset(static_cast<char*>(std::malloc(kAltStackBytes)));
        if (!m_memory)
            return;
        stack_t ours{};
        ours.ss_sp = m_memory.get();
        ours.ss_size = kAltStackBytes;
        if (sigaltstack(&ours, nullptr) != 0)
            m_memory.reset();
    }
    ~AltStack()
    {
        if (!m_memory)
            return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
    }
    AltStack(const AltStack&) = delete;
    AltStack& operator=(const AltStack&) = delete;

private:
    struct Free {
        void operator()(char* p) const { std::free(p); }
    };
    std::unique_ptr<char, Free> m_memory;
};

void PrepareThread()
{
    thread_local AltStack altStack;
    (void)altStack;
}

struct FloatingPointState {
    WORD x87Control;
    DWORD mxcsr;
};

FloatingPointState SaveFloatingPointState()
{
    FloatingPointState state;
    asm volatile("fnstcw %0\n\tstmxcsr %1" : "=m"(state.x87Control), "=m"(state.mxcsr));
    return state;
}

void RestoreFloatingPointState(const FloatingPointState& state)
{
    asm volatile("fninit\n\tfldcw %0\n\tldmxcsr %1" : : "m"(state.x87Control), "m"(state.mxcsr));
}

} // namespace

bool CallWithCrashGuard(void (*body)(void*), void* context, DWORD& faultAddress)
{
    std::call_once(g_installed, InstallHandlers);
    PrepareThread();
    const FloatingPointState floatingPoint = SaveFloatingPointState();
    GuardFrame frame;
    GuardFrame* const outer = t_frame;
    if (sigsetjmp(frame.jump, 0) == 0) {
        t_frame = &frame;
        body(context);
        t_frame = outer;
        return true;
    }
    t_frame = outer;
    RestoreFloatingPointState(floatingPoint);
    faultAddress = frame.faultAddress;
    return false;
}
