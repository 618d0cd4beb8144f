/*
 * Keeps the mode in one relaxed atomic: a load is never torn, yet it orders no other memory
 * between threads.
 */
#include "engine/RunMode.h"

#include <atomic>

namespace {
std::atomic<int> g_runMode{0};
}

int GetRunMode() { return g_runMode.load(std::memory_order_relaxed); }

void SetRunMode(int mode) { g_runMode.store(mode, std::memory_order_relaxed); }

bool IsPluginRunMode()
{
    int mode = GetRunMode();
    return mode == 2 || mode == 3;
}

bool IsEditorlessRunMode()
{
    int mode = GetRunMode();
    return mode >= 1 && mode <= 3;
}
