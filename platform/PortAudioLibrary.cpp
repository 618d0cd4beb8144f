/*
 * Fills a table of PortAudio function pointers by looking up each name in the shared library at
 * run time. GetPortAudio passes the library name and a resolver to LoadEntryPointTable, and
 * callers reach PortAudio through the table it answers.
 */
#include "platform/PortAudioLibrary.h"

#include "platform/EntryPointTable.h"

const PortAudioLibrary* GetPortAudio()
{
    return LoadEntryPointTable<PortAudioLibrary>("libportaudio.so.2", [](HMODULE module, PortAudioLibrary& p) {
        // The && chain makes the result true only if all lookups succeed; the first failure skips
        // the rest, whose pointers keep their null defaults.
        return ResolveProc(module, "Pa_Initialize", p.initialize) && ResolveProc(module, "Pa_Terminate", p.terminate)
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
    });
}
