/*
 * Loads the camera library on the first call and gives every caller the same table of entry
 * points.
 */
#include "components/hardware/XimeaLibrary.h"

#include "platform/DynamicLibrary.h"

const XimeaLibrary* GetXimeaLibrary()
{
    static XimeaLibrary library;
    static bool tried = false, loaded = false;
    // The attempt is made once per process, so after a failure later calls return null without
    // trying again.
    if (!tried) {
        tried = true;
        HMODULE module = LoadLibraryA("libm3api.so.2");
        XimeaLibrary x;
        loaded = module && ResolveProc(module, "xiOpenDevice", x.openDevice)
                 && ResolveProc(module, "xiCloseDevice", x.closeDevice) && ResolveProc(module, "xiSetParam", x.setParam)
                 && ResolveProc(module, "xiGetImage", x.getImage);
        if (loaded)
            library = x;
        else
            FreeLibrary(module);
    }
    return loaded ? &library : nullptr;
}
