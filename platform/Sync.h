#pragma once

// Locks and events behind the names the system's code uses. Every lock here
// is recursive, like the Win32 objects they stand for: the owning thread may
// take it again and must release it as often. Timeouts are in milliseconds
// and measured on the monotonic clock; INFINITE waits without limit.

#include "platform/WinTypes.h"

#include <condition_variable>
#include <mutex>
#include <pthread.h>

constexpr DWORD INFINITE = 0xFFFFFFFF;

namespace qm {

// A recursive mutex with a timed lock. Usable with std::lock_guard and
// std::unique_lock as well (lock, unlock, try_lock).
class RecursiveMutex {
public:
    RecursiveMutex();
    ~RecursiveMutex();
    RecursiveMutex(const RecursiveMutex&) = delete;
    RecursiveMutex& operator=(const RecursiveMutex&) = delete;

    void Lock();
    bool TryLock();
    // Waits at most timeoutMs (INFINITE: without limit); true when taken.
    bool Lock(DWORD timeoutMs);
    // False when the calling thread does not hold the mutex.
    bool Unlock();

    void lock() { Lock(); }
    bool try_lock() { return TryLock(); }
    void unlock() { Unlock(); }

private:
    pthread_mutex_t m_mutex;
};

} // namespace qm

// What CSingleLock can hold: anything with a timed Lock and an Unlock.
class CSyncObject {
public:
    virtual ~CSyncObject() = default;
    virtual BOOL Lock(DWORD timeoutMs = INFINITE) = 0;
    virtual BOOL Unlock() = 0;
};

// A recursive lock for short sections; Lock waits without limit.
class CCriticalSection : public CSyncObject {
public:
    BOOL Lock(DWORD timeoutMs = INFINITE) override;
    BOOL Unlock() override;

private:
    qm::RecursiveMutex m_mutex;
};

// A recursive mutex, unnamed, optionally owned by its creating thread.
class CMutex : public CSyncObject {
public:
    explicit CMutex(BOOL initiallyOwn = FALSE);
    BOOL Lock(DWORD timeoutMs = INFINITE) override;
    BOOL Unlock() override;

private:
    qm::RecursiveMutex m_mutex;
};

// A signalled/not-signalled flag that threads wait for. A manual-reset event
// stays signalled and releases every waiter until ResetEvent; an auto-reset
// event releases one waiter and falls back to not signalled.
class CEvent : public CSyncObject {
public:
    explicit CEvent(BOOL initiallyOwn = FALSE, BOOL manualReset = FALSE);

    BOOL SetEvent();
    BOOL ResetEvent();
    // Waits until signalled, at most timeoutMs; true when it was signalled.
    // A timeout of 0 only tests.
    BOOL Lock(DWORD timeoutMs = INFINITE) override;
    // Nothing to release; there for CSingleLock.
    BOOL Unlock() override { return TRUE; }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_signalled;
    const bool m_manualReset;
};

// Holds one sync object for a scope and releases it on the way out, also
// when an exception leaves the scope. The object is borrowed.
class CSingleLock {
public:
    explicit CSingleLock(CSyncObject* object, BOOL initialLock = FALSE);
    ~CSingleLock();
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;

    // Taking a lock already held by this CSingleLock does nothing and
    // answers true, so that Unlock once always releases it.
    BOOL Lock(DWORD timeoutMs = INFINITE);
    // True when the object is no longer held by this CSingleLock.
    BOOL Unlock();
    BOOL IsLocked() const { return m_locked; }

private:
    CSyncObject* m_object;
    bool m_locked = false;
};
