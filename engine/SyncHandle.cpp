/*
 * Counts references atomically, so threads may share a handle; dropping the last deletes it.
 */
#include "engine/SyncHandle.h"

CSyncHandle* CSyncHandle::AddRef()
{
    m_refCount.fetch_add(1, std::memory_order_relaxed);
    return this;
}

void CSyncHandle::Release()
{
    if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}
