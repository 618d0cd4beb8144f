#include "platform/PortAudioLibrary.h"

#include "platform/DynamicLibrary.h"

#include <mutex>

namespace {

template <class F>
bool Resolve(HMODULE library, const char* name, F& function)
{
    function = reinterpret_cast<F>(GetProcAddress(library, name));
    return function != nullptr;
}

} // namespace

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
        loaded = Resolve(module, "Pa_Initialize", p.initialize) && Resolve(module, "Pa_Terminate", p.terminate)
                 && Resolve(module, "Pa_GetDeviceCount", p.getDeviceCount)
                 && Resolve(module, "Pa_GetDeviceInfo", p.getDeviceInfo)
                 && Resolve(module, "Pa_GetDefaultInputDevice", p.getDefaultInputDevice)
                 && Resolve(module, "Pa_GetDefaultOutputDevice", p.getDefaultOutputDevice)
                 && Resolve(module, "Pa_HostApiTypeIdToHostApiIndex", p.hostApiIndex)
                 && Resolve(module, "Pa_GetHostApiInfo", p.getHostApiInfo)
                 && Resolve(module, "Pa_OpenStream", p.openStream) && Resolve(module, "Pa_StartStream", p.startStream)
                 && Resolve(module, "Pa_CloseStream", p.closeStream)
                 && Resolve(module, "Pa_GetStreamInfo", p.getStreamInfo);
        if (loaded)
            library = p;
        else
            FreeLibrary(module);
    });
    return loaded ? &library : nullptr;
}
