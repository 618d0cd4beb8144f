#include "engine/AssemblerServices.h"

#include "asm/EngineServices.h"
#include "model/RunMode.h"

std::atomic<bool> WavetablesWithoutCacheFiles{false};

void InstallAssemblerServices()
{
    EngineServices services;
    services.runMode = [] { return GetRunMode(); };
    services.wavetableCacheOff = [] { return WavetablesWithoutCacheFiles.load(); };
    SetEngineServices(services);
}

namespace {

// Installed as the library is loaded, so that no compile runs before.
const bool installed = (InstallAssemblerServices(), true);

} // namespace
