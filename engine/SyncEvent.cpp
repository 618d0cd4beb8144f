/*
 * Gives back the handle reference an event took when posted, if any.
 */
#include "engine/SyncEvent.h"

SyncEvent::~SyncEvent()
{
    if (m_handle)
        m_handle->Release();
}
