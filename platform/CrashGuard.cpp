#include "platform/CrashGuard.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pthread.h>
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

// The handlers' entry, behind a mark that lets another copy of this
// library recognise it: each copy that a host loads installs handlers of its
// own, chained to the ones installed before, and a copy that unloads while
// a later copy's handler chains to it has that copy splice it out of the
// chain (QmSpliceFaultChain). The mark is the 12 bytes "QmFaultChain" and
// the splice routine's address relative to the word that holds it, right
// before the entry; the entry sits 16 bytes past a 32-byte boundary, so the
// mark never starts on an earlier page than the entry.
extern "C" void QmFaultEntry(int sig, siginfo_t* info, void* context);
asm(R"(
    .text
    .p2align 5
    .ascii "QmFaultChain"
    .long QmSpliceFaultChain - .
    .globl QmFaultEntry
    .hidden QmFaultEntry
    .type QmFaultEntry, @function
QmFaultEntry:
    jmp QmOnProcessorException
    .size QmFaultEntry, .-QmFaultEntry
)");

namespace {

constexpr int kGuardedSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
constexpr size_t kAltStackBytes = 64 * 1024;
constexpr char kChainMark[12] = {'Q', 'm', 'F', 'a', 'u', 'l', 't', 'C', 'h', 'a', 'i', 'n'};

// A thread's guard. resumeEsp is non-zero while a guarded call runs: the
// stack pointer with which the resume stub leaves the call after a fault.
// A type without constructor or destructor: nothing is allocated on first
// touch, and no thread-exit destructor keeps the library loaded. The
// default (dynamic) TLS model: a host may load many copies of the library,
// more than the loader's reserve of static TLS holds.
struct ThreadGuard {
    DWORD resumeEsp;
    DWORD faultAddress;
    bool prepared; // handlers installed and the thread's signal stack made
};
thread_local ThreadGuard t_guard;

// Guarded scopes open in this copy on any thread: while there are none, a
// fault goes on to the previous handler without touching the thread's
// guard, whose first touch on a thread may allocate.
std::atomic<int> g_openScopes{0};

// The handlers: installed by a scope that finds them missing, and taken out
// again when the last CCrashGuardUse goes with no scope open, or as the
// library unloads. g_installed[sig] says whether this copy's handler is in
// the process's chain for sig, where it stays when someone installed a
// handler over it that this copy cannot take it out of.
std::mutex g_handlerMutex;
std::atomic<bool> g_handlersInPlace{false};
int g_users = 0; // under g_handlerMutex
struct sigaction g_previous[NSIG];
bool g_installed[NSIG];
std::once_flag g_threadSetUp;

using SpliceRoutine = bool (*)(int sig, const void* replaced, const struct sigaction* replacement);

const void* HandlerOf(const struct sigaction& action)
{
    return (action.sa_flags & SA_SIGINFO) ? reinterpret_cast<const void*>(action.sa_sigaction)
                                          : reinterpret_cast<const void*>(action.sa_handler);
}

// The splice routine of a handler entry of this library, this copy's or
// another's; null for any other handler.
SpliceRoutine SpliceOf(const struct sigaction& action)
{
    const auto entry = reinterpret_cast<std::uintptr_t>(HandlerOf(action));
    if (!(action.sa_flags & SA_SIGINFO) || entry % 32 != 16)
        return nullptr;
    const char* mark = reinterpret_cast<const char*>(entry - 16);
    if (std::memcmp(mark, kChainMark, sizeof kChainMark) != 0)
        return nullptr;
    std::int32_t offset;
    std::memcpy(&offset, mark + 12, sizeof offset);
    return reinterpret_cast<SpliceRoutine>(entry - 4 + static_cast<std::uintptr_t>(offset));
}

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

// Under g_handlerMutex.
void InstallHandlers()
{
    struct sigaction action {};
    action.sa_sigaction = QmFaultEntry;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int sig : kGuardedSignals) {
        if (!g_installed[sig])
            g_installed[sig] = sigaction(sig, &action, &g_previous[sig]) == 0;
    }
}

// Takes this copy's handlers out of the process's chains as the library
// unloads or its last user goes: the previous handlers come back where ours
// is the current one, and a later copy whose handler chains to ours chains
// past it instead. A handler that someone else installed over ours is left
// as it is, and ours stays installed behind it: that handler may chain to
// ours. Under g_handlerMutex, or with no other thread of this copy left.
void RemoveHandlers()
{
    for (int sig : kGuardedSignals) {
        if (!g_installed[sig])
            continue;
        struct sigaction current {};
        sigaction(sig, nullptr, &current);
        if (HandlerOf(current) == reinterpret_cast<const void*>(QmFaultEntry))
            g_installed[sig] = sigaction(sig, &g_previous[sig], nullptr) != 0;
        else if (SpliceRoutine splice = SpliceOf(current))
            g_installed[sig] = !splice(sig, reinterpret_cast<const void*>(QmFaultEntry), &g_previous[sig]);
    }
}

void InstallMissingHandlers()
{
    std::lock_guard lock(g_handlerMutex);
    InstallHandlers();
    g_handlersInPlace.store(true);
}

// Generated code that wrecks its stack pointer can only be caught on a
// stack of its own. A thread that has none gets one; a thread key, not a
// thread-local object, frees it as the thread ends, since a thread-exit
// destructor would keep the library loaded until every thread that made a
// guarded call had ended. A thread that outlives the library keeps its
// stack: signals still arrive on it.
pthread_key_t g_altStackKey;
bool g_altStackKeyMade = false; // under g_threadSetUp

void FreeAltStack(void* memory)
{
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    std::free(memory);
}

void MakeAltStack()
{
    stack_t current{};
    if (!g_altStackKeyMade || sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE))
        return; // the thread has one already
    void* memory = std::malloc(kAltStackBytes);
    if (!memory)
        return;
    stack_t ours{};
    ours.ss_sp = memory;
    ours.ss_size = kAltStackBytes;
    if (sigaltstack(&ours, nullptr) != 0 || pthread_setspecific(g_altStackKey, memory) != 0)
        FreeAltStack(memory);
}

void MakeAltStackKey()
{
    g_altStackKeyMade = pthread_key_create(&g_altStackKey, FreeAltStack) == 0;
}

// The library's end: run by the loader as the library unloads (and as the
// process exits).
struct HandlerLifetime {
    ~HandlerLifetime()
    {
        RemoveHandlers();
        if (g_altStackKeyMade)
            pthread_key_delete(g_altStackKey);
    }
} g_handlerLifetime;

void PrepareThread(ThreadGuard& guard)
{
    std::call_once(g_threadSetUp, MakeAltStackKey);
    MakeAltStack();
    guard.prepared = true;
}

} // namespace

// Replaces, in the chain that runs through this copy's handlers, the handler
// replaced by replacement: true when it was this copy's previous handler or
// one further down the chain. Other copies of the library call it through
// the mark before QmFaultEntry.
extern "C" __attribute__((visibility("hidden"))) bool QmSpliceFaultChain(int sig, const void* replaced,
                                                                         const struct sigaction* replacement)
{
    if (sig <= 0 || sig >= NSIG || !g_installed[sig])
        return false;
    struct sigaction& previous = g_previous[sig];
    if (HandlerOf(previous) == replaced) {
        previous = *replacement;
        return true;
    }
    SpliceRoutine splice = SpliceOf(previous);
    return splice && splice(sig, replaced, replacement);
}

// A fault inside a guarded call leaves the call through the resume stub,
// straight from the handler and with the stack the call was made with, as
// a long jump would: not returning through the kernel keeps the thread's
// segment registers as they are, which not every emulator restores from a
// changed context. The handler starts with a fresh floating-point state;
// the scope puts the controls back.
extern "C" __attribute__((visibility("hidden"))) void QmOnProcessorException(int sig, siginfo_t* info, void* context)
{
    if (g_openScopes.load(std::memory_order_acquire) == 0 || t_guard.resumeEsp == 0) {
        ChainToPrevious(sig, info, context);
        return;
    }
    ThreadGuard& guard = t_guard;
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

CCrashGuardScope::CCrashGuardScope()
{
    g_openScopes.fetch_add(1);
    ThreadGuard& guard = t_guard;
    if (!guard.prepared)
        PrepareThread(guard);
    // After the count: a last user that goes now sees this scope open and
    // leaves the handlers in place (CCrashGuardUse).
    if (!g_handlersInPlace.load()) [[unlikely]]
        InstallMissingHandlers();
    m_resume = &guard.resumeEsp;
    asm volatile("fnstcw %0\n\tstmxcsr %1" : "=m"(m_x87Control), "=m"(m_mxcsr));
}

CCrashGuardScope::~CCrashGuardScope()
{
    g_openScopes.fetch_sub(1, std::memory_order_acq_rel);
}

CCrashGuardUse::CCrashGuardUse()
{
    std::lock_guard lock(g_handlerMutex);
    ++g_users;
}

CCrashGuardUse::~CCrashGuardUse()
{
    std::lock_guard lock(g_handlerMutex);
    if (--g_users > 0)
        return;
    // A scope opening on another thread either counted itself before this
    // look (and the handlers stay for it) or finds them missing afterwards
    // and waits for the lock to put them back.
    g_handlersInPlace.store(false);
    if (g_openScopes.load() > 0) {
        g_handlersInPlace.store(true);
        return;
    }
    RemoveHandlers();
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
