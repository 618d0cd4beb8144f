#pragma once

// The reference-counted link between a component that receives sync events
// and the events queued for it. The component holds one reference and every
// queued event one more, so a component may be destroyed while events for
// it are queued: they find no owner and are dropped.

#include "platform/WinTypes.h"

#include <atomic>

class CSyncTarget;

class CSyncHandle {
public:
    explicit CSyncHandle(CSyncTarget* owner) : m_owner(owner) {}
    CSyncHandle(const CSyncHandle&) = delete;
    CSyncHandle& operator=(const CSyncHandle&) = delete;

    CSyncHandle* AddRef();
    // Drops one reference; the last one deletes the handle.
    void Release();
    // The owner is being destroyed (on the GUI thread, where events are handled).
    void ClearOwner() { m_owner = nullptr; }
    CSyncTarget* GetOwner() const { return m_owner; }
    LONG GetRefCount() const { return m_refCount; }

private:
    ~CSyncHandle() = default;

    std::atomic<CSyncTarget*> m_owner; // borrowed; null once the owner is being destroyed
    std::atomic<LONG> m_refCount{1};
};
