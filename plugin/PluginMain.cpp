// Entry of the plug-in library: the VST 2 entry point, exported under the
// two names VST 2 hosts look for on Linux, "VSTPluginMain" and "main".

#include "engine/Folders.h"
#include "engine/PluginEntry.h"
#include "platform/ModuleFile.h"

namespace {

AEffect* Enter(audioMasterCallback host)
{
    // The appended schematic is read from the library's own file.
    SetModulePath(GetThisModuleFileName());
    return CreatePluginInstance(host);
}

} // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host);
extern "C" __attribute__((visibility("default"))) AEffect*
VstPluginMainAsMain(audioMasterCallback host) __asm__("main");

AEffect* VSTPluginMain(audioMasterCallback host)
{
    return Enter(host);
}

AEffect* VstPluginMainAsMain(audioMasterCallback host)
{
    return Enter(host);
}
