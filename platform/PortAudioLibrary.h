#pragma once

// The PortAudio library's entry points, loaded with the dynamic loader on
// first use, so that a plug-in that never opens a stereo stream does not
// need the library. Null where libportaudio.so.2 cannot be loaded.

#include <portaudio.h>

struct PortAudioLibrary {
    decltype(&Pa_Initialize) initialize = nullptr;
    decltype(&Pa_Terminate) terminate = nullptr;
    decltype(&Pa_GetDeviceCount) getDeviceCount = nullptr;
    decltype(&Pa_GetDeviceInfo) getDeviceInfo = nullptr;
    decltype(&Pa_GetDefaultInputDevice) getDefaultInputDevice = nullptr;
    decltype(&Pa_GetDefaultOutputDevice) getDefaultOutputDevice = nullptr;
    decltype(&Pa_HostApiTypeIdToHostApiIndex) hostApiIndex = nullptr;
    decltype(&Pa_GetHostApiInfo) getHostApiInfo = nullptr;
    decltype(&Pa_OpenStream) openStream = nullptr;
    decltype(&Pa_StartStream) startStream = nullptr;
    decltype(&Pa_CloseStream) closeStream = nullptr;
    decltype(&Pa_GetStreamInfo) getStreamInfo = nullptr;
};

const PortAudioLibrary* GetPortAudio();
