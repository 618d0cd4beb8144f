/*
 * Forwards engine queries to the installed callbacks and gives a fixed answer where a pointer is
 * null.
 */
#include "asm/EngineServices.h"

#include <atomic>

namespace {
EngineServices g_services;
std::atomic<bool> g_largeArrayWarned{false};
} // namespace

void SetEngineServices(const EngineServices& services)
{
    g_services = services;
}

int EngineRunMode()
{
    return g_services.runMode ? g_services.runMode() : 0;
}

bool EngineIsEditorRunMode()
{
    return EngineRunMode() == 0;
}

bool EngineWavetableCacheOff()
{
    return g_services.wavetableCacheOff && g_services.wavetableCacheOff();
}

bool EngineClaimLargeArrayWarning()
{
    if (g_services.claimLargeArrayWarning)
        return g_services.claimLargeArrayWarning();
    // exchange reads and sets the flag in one atomic step, so only one of several threads gets
    // true.
    return !g_largeArrayWarned.exchange(true);
}
