/*
 * Keeps one process-wide pointer, null at first; each set replaces it, without locking.
 */
#include "engine/HostApplication.h"

namespace {

IHostApplication* hostApplication = nullptr;

} // namespace

IHostApplication* GetHostApplication()
{
    return hostApplication;
}

void SetHostApplication(IHostApplication* application)
{
    hostApplication = application;
}
