/*
 * Keeps one process-wide host pointer, atomic so that threads may swap and read it.
 */
#include "components/media/FrameValueHost.h"

#include <atomic>

namespace {

std::atomic<IFrameValueHost*> g_host{nullptr};

} // namespace

void SetFrameValueHost(IFrameValueHost* host)
{
    g_host = host;
}

IFrameValueHost* GetFrameValueHost()
{
    return g_host.load();
}
