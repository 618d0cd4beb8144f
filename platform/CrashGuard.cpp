#include "platform/CrashGuard.h"

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <ucontext.h>

// The guarded call, by hand: QmGuardedCall(routine, first, second, resume)
// saves the callee-saved registers and the outer call's resume point,
// stores its stack pointer in *resume (armed), calls routine with ecx =
// first and edx = second, and returns 1 with the outer resume point back in
// place. After a fault the handler calls QmGuardedCallEscape with that
// stack pointer, which leaves the same way and returns 0.
extern "C" [[noreturn]] void QmGuardedCallEscape(DWORD resumeEsp);
asm(R"(
    .text
    .p2align 4
    .globl QmGuardedCall
    .hidden QmGuardedCall
    .type QmGuardedCall, @function
QmGuardedCall:
    pushl %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl 32(%esp), %eax
    pushl (%eax)
    movl %esp, (%eax)
    movl 28(%esp), %ecx
    movl 32(%esp), %edx
    call *24(%esp)
    movl 36(%esp), %eax
    popl (%eax)
    movl $1, %eax
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
    .globl QmGuardedCallEscape
    .hidden QmGuardedCallEscape
QmGuardedCallEscape:
    movl 4(%esp), %esp
    movl 36(%esp), %eax
    popl (%eax)
    xorl %eax, %eax
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
    .size QmGuardedCall, .-QmGuardedCall
)");

namespace {

constexpr int kGuardedSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
constexpr size_t kAltStackBytes = 64 * 1024;

// A thread's guard. resumeEsp is non-zero while a guarded call runs: the
// stack pointer with which the resume stub leaves the call after a fault.
// Initial-exec TLS of a type without constructor: the handler reads it on
// any thread, and nothing is allocated on first touch.
struct ThreadGuard {
    DWORD resumeEsp;
    DWORD faultAddress;
    bool prepared; // handlers installed and the thread's signal stack made
};
__attribute__((tls_model("initial-exec"))) thread_local ThreadGuard t_guard;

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

// A fault inside a guarded call leaves the call through the resume stub,
// straight from the handler and with the stack the call was made with, as
// a long jump would: not returning through the kernel keeps the thread's
// segment registers as they are, which not every emulator restores from a
// changed context. The handler starts with a fresh floating-point state;
// the scope puts the controls back.
void OnProcessorException(int sig, siginfo_t* info, void* context)
{
    ThreadGuard& guard = t_guard;
    if (guard.resumeEsp == 0) {
        ChainToPrevious(sig, info, context);
        return;
    }
    guard.faultAddress = static_cast<DWORD>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_EIP]);
    const DWORD resume = guard.resumeEsp;
    guard.resumeEsp = 0;
    // Leaving without returning keeps the signal blocked; it is unblocked
    // here so that the next fault is caught too.
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, sig);
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    QmGuardedCallEscape(resume);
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

void PrepareThread(ThreadGuard& guard)
{
    std::call_once(g_installed, InstallHandlers);
    thread_local AltStack altStack;
    (void)altStack;
    guard.prepared = true;
}

} // namespace

CCrashGuardScope::CCrashGuardScope()
{
    ThreadGuard& guard = t_guard;
    if (!guard.prepared)
        PrepareThread(guard);
    m_resume = &guard.resumeEsp;
    asm volatile("fnstcw %0\n\tstmxcsr %1" : "=m"(m_x87Control), "=m"(m_mxcsr));
}

DWORD CCrashGuardScope::Recover()
{
    asm volatile("fninit\n\tfldcw %0\n\tldmxcsr %1" : : "m"(m_x87Control), "m"(m_mxcsr));
    return t_guard.faultAddress;
}

bool CallWithCrashGuard(GuardedFastcall routine, int first, void* second, DWORD& faultAddress)
{
    CCrashGuardScope scope;
    return scope.Call(routine, first, second, faultAddress);
}

namespace {

// body(context) as a guarded routine: the body arrives in ecx.
void __attribute__((fastcall)) CallBody(int body, void* context)
{
    reinterpret_cast<void (*)(void*)>(static_cast<std::uintptr_t>(body))(context);
}

} // namespace

bool CallWithCrashGuard(void (*body)(void*), void* context, DWORD& faultAddress)
{
    return CallWithCrashGuard(CallBody, static_cast<int>(reinterpret_cast<std::uintptr_t>(body)), context,
                              faultAddress);
}
