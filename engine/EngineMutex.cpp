/*
 * One process-wide recursive mutex: each LockEngine needs its own UnlockEngine on the same thread.
 */
#include "engine/EngineMutex.h"

namespace {

std::recursive_mutex& EngineMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

}  // namespace

void LockEngine()
{
    EngineMutex().lock();
}

void UnlockEngine()
{
    EngineMutex().unlock();
}
