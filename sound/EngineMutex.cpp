#include "sound/EngineMutex.h"

#include "platform/Sync.h"

namespace {

qm::RecursiveMutex& EngineMutex()
{
    static qm::RecursiveMutex mutex;
    return mutex;
}

} // namespace

void LockEngine()
{
    EngineMutex().Lock();
}

void UnlockEngine()
{
    EngineMutex().Unlock();
}

bool TryLockEngine(DWORD timeoutMs)
{
    return EngineMutex().Lock(timeoutMs);
}
