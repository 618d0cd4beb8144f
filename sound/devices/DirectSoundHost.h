#pragma once

// The stereo stream: one full-duplex stream of 2 x 16-bit samples
// at 256 frames per buffer per process, run by PortAudio over its ALSA host
// API (platform/PortAudioLibrary.h). The callback renders the active
// engine's blocks; suspension makes it write silence without stopping the
// stream.
//
// Threads: the callback runs on the library's thread; everything else on
// the GUI thread or the thread changing the engine, inside the engine's
// locks.

#include "platform/CString.h"

#include <vector>

class IAudioDriverEngine;

inline constexpr int kDirectSoundFrames = 256;

bool DirectSoundOpenStream(int inputDevice, int outputDevice, int sampleRate);
void DirectSoundCloseStream();
// The devices with at least one input (output) channel, in the library's
// order: their names and device indexes.
void DirectSoundGetInputDevices(std::vector<CString>& names, std::vector<int>& ids);
void DirectSoundGetOutputDevices(std::vector<CString>& names, std::vector<int>& ids);
float DirectSoundGetSampleRate();
void DirectSoundSuspend();
void DirectSoundResume();
int DirectSoundGetSuspendCount();
bool DirectSoundIsOpen();
void DirectSoundReleaseEngine(IAudioDriverEngine* engine);
void DirectSoundSetActiveEngine(IAudioDriverEngine* engine);
IAudioDriverEngine* DirectSoundGetActiveEngine();
// The stream callback's work for one buffer of interleaved stereo samples
// (either may be null).
void DirectSoundRenderBuffer(const short* input, short* output, int frames);
