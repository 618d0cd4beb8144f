#pragma once

// ExternalInputActive: raised, process-wide, while input from outside (MIDI
// from the host or a device, a host parameter, a MIDI controller's value)
// is being delivered to components, so that views that change meanwhile
// defer their redraws. Read on any thread.

#include "platform/WinTypes.h"

#include <atomic>

extern std::atomic<BYTE> ExternalInputActive;

// Raises the flag for a scope and puts back what it was.
class CExternalInputScope {
public:
    CExternalInputScope() : m_was(ExternalInputActive.exchange(1)) {}
    ~CExternalInputScope() { ExternalInputActive = m_was; }
    CExternalInputScope(const CExternalInputScope&) = delete;
    CExternalInputScope& operator=(const CExternalInputScope&) = delete;

private:
    BYTE m_was;
};
