#include "platform/Sync.h"

#include "platform/Time.h"

#include <cerrno>
#include <chrono>

// Helgrind (3.19) does not see pthread_mutex_clocklock; it is told of the
// lock taken as its own wrapper of pthread_mutex_timedlock would tell it.
#if __has_include(<valgrind/helgrind.h>)
#include <valgrind/helgrind.h>
#else
#define VALGRIND_HG_MUTEX_LOCK_PRE(mutex, isTryLock)
#define VALGRIND_HG_MUTEX_LOCK_POST(mutex)
#endif

namespace qm {

RecursiveMutex::RecursiveMutex()
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m_mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

RecursiveMutex::~RecursiveMutex()
{
    pthread_mutex_destroy(&m_mutex);
}

void RecursiveMutex::Lock()
{
    pthread_mutex_lock(&m_mutex);
}

bool RecursiveMutex::TryLock()
{
    return pthread_mutex_trylock(&m_mutex) == 0;
}

bool RecursiveMutex::Lock(DWORD timeoutMs)
{
    if (timeoutMs == INFINITE) {
        Lock();
        return true;
    }
    if (TryLock())
        return true;
    const timespec deadline = MonotonicDeadline(timeoutMs);
    VALGRIND_HG_MUTEX_LOCK_PRE(&m_mutex, 1);
    int result;
    do {
        result = pthread_mutex_clocklock(&m_mutex, CLOCK_MONOTONIC, &deadline);
    } while (result == EINTR);
    if (result == 0)
        VALGRIND_HG_MUTEX_LOCK_POST(&m_mutex);
    return result == 0;
}

// A recursive pthread mutex refuses (EPERM) an unlock by a thread that does
// not own it, so a stray Unlock cannot release another thread's lock.
bool RecursiveMutex::Unlock()
{
    return pthread_mutex_unlock(&m_mutex) == 0;
}

} // namespace qm

BOOL CCriticalSection::Lock(DWORD timeoutMs)
{
    return m_mutex.Lock(timeoutMs);
}
BOOL CCriticalSection::Unlock()
{
    return m_mutex.Unlock();
}

CMutex::CMutex(BOOL initiallyOwn)
{
    if (initiallyOwn)
        m_mutex.Lock();
}
BOOL CMutex::Lock(DWORD timeoutMs)
{
    return m_mutex.Lock(timeoutMs);
}
BOOL CMutex::Unlock()
{
    return m_mutex.Unlock();
}

CEvent::CEvent(BOOL initiallyOwn, BOOL manualReset)
    : m_signalled(initiallyOwn != FALSE), m_manualReset(manualReset != FALSE)
{}

// Notifies while holding the mutex: a waiter that sees the event signalled
// may destroy it at once, and must not do so while this call still uses it.
BOOL CEvent::SetEvent()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_signalled = true;
    if (m_manualReset)
        m_changed.notify_all();
    else
        m_changed.notify_one();
    return TRUE;
}

BOOL CEvent::ResetEvent()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_signalled = false;
    return TRUE;
}

BOOL CEvent::Lock(DWORD timeoutMs)
{
    std::unique_lock<std::mutex> guard(m_mutex);
    const auto signalled = [this] { return m_signalled; };
    if (timeoutMs == INFINITE) {
        m_changed.wait(guard, signalled);
    } else if (!m_changed.wait_until(guard, std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs),
                                     signalled)) {
        return FALSE;
    }
    if (!m_manualReset)
        m_signalled = false;
    return TRUE;
}

CSingleLock::CSingleLock(CSyncObject* object, BOOL initialLock) : m_object(object)
{
    if (initialLock)
        Lock();
}

CSingleLock::~CSingleLock()
{
    Unlock();
}

BOOL CSingleLock::Lock(DWORD timeoutMs)
{
    if (m_object == nullptr)
        return FALSE;
    if (!m_locked)
        m_locked = m_object->Lock(timeoutMs) != FALSE;
    return m_locked;
}

BOOL CSingleLock::Unlock()
{
    if (m_locked)
        m_locked = m_object->Unlock() == FALSE;
    return !m_locked;
}
