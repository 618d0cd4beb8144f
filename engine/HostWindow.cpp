/*
 * Keeps the process-wide mode in an atomic flag, off at first.
 */
#include "engine/HostWindow.h"

#include <atomic>

namespace {

std::atomic<bool> g_hostWindowMode{false};

} // namespace

bool GetHostWindowMode()
{
    return g_hostWindowMode.load();
}

void SetHostWindowMode(bool on)
{
    g_hostWindowMode = on;
}
