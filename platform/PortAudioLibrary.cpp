#include "platform/PortAudioLibrary.h"

#include "platform/DynamicLibrary.h"

#include <mutex>

namespace {} // namespace

const PortAudioLibrary* GetPortAudio()
{
    static PortAudioLibrary library;
    static bool loaded = false;
    static std::once_flag once;
    std::call_once(once, [] {
        HMODULE module = LoadLibraryA("libportaudio.so.2");
        if (!module)
            return;
        PortAudioLibrary p;
        loaded = ResolveProc(module, "Pa_Initialize", p.initialize) && ResolveProc(module, "Pa_Terminate", p.terminate)
                 && ResolveProc(module, "Pa_GetDeviceCount", p.getDeviceCount)
                 && ResolveProc(module, "Pa_GetDeviceInfo", p.getDeviceInfo)
                 && ResolveProc(module, "Pa_GetDefaultInputDevice", p.getDefaultInputDevice)
                 && ResolveProc(module, "Pa_GetDefaultOutputDevice", p.getDefaultOutputDevice)
                 && ResolveProc(module, "Pa_HostApiTypeIdToHostApiIndex", p.hostApiIndex)
                 && ResolveProc(module, "Pa_GetHostApiInfo", p.getHostApiInfo)
                 && ResolveProc(module, "Pa_OpenStream", p.openStream)
                 && ResolveProc(module, "Pa_StartStream", p.startStream)
                 && ResolveProc(module, "Pa_CloseStream", p.closeStream)
                 && ResolveProc(module, "Pa_GetStreamInfo", p.getStreamInfo);
        if (loaded)
            library = p;
        else
            FreeLibrary(module);
    });
    return loaded ? &library : nullptr;
}
