#pragma once

// The receiving side of sync events: a component that other threads hand
// values to (CSyncInst is CInst plus this). Values are handled on the GUI
// thread, in posting order.

#include "engine/SyncEvent.h"

#include <memory>

class CSyncTarget {
public:
    CSyncTarget() : m_handle(new CSyncHandle(this)) {}
    virtual ~CSyncTarget();
    CSyncTarget(const CSyncTarget&) = delete;
    CSyncTarget& operator=(const CSyncTarget&) = delete;

    // Called on the GUI thread for each event posted to this component.
    virtual void HandleSyncEvent(SyncEvent*) {}

    // Any thread: queues event for this component; the queue owns it.
    void PostSyncEvent(std::unique_ptr<SyncEvent> event);
    CSyncHandle* GetSyncHandle() const { return m_handle; }

private:
    CSyncHandle* m_handle; // one reference, released by the destructor
};
