/*
 * Holds one process-wide mode number that threads may read and set without a lock; the relaxed
 * ordering publishes no other data.
 */
#include "model/RunMode.h"

#include <atomic>

namespace {
std::atomic<int> runMode{0};
}

int GetRunMode()
{
    return runMode.load(std::memory_order_relaxed);
}

void SetRunMode(int mode)
{
    runMode.store(mode, std::memory_order_relaxed);
}

bool IsPluginOrExportRunMode()
{
    const int mode = GetRunMode();
    return mode >= 1 && mode <= 3;
}

bool IsPluginRunMode()
{
    const int mode = GetRunMode();
    return mode == 2 || mode == 3;
}
