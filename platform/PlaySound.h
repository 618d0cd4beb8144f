#pragma once

// PlaySoundA over ALSA: plays a wave file (PCM of 8, 16 or 32 bits, or
// 32-bit float) on the process's one sound channel, at once or on a player
// thread of its own. A new sound, or a call without one, stops the sound
// that plays. Only files are played (SND_FILENAME); there is no default
// sound to fall back on, so a file that cannot be read plays nothing.
//
// Threads: any; calls are serialised on one lock. SND_SYNC returns when the
// sound has finished; SND_ASYNC returns at once; SND_LOOP repeats the sound
// on the player thread until the next call.

#include "platform/Handles.h"
#include "platform/WinTypes.h"

constexpr DWORD SND_SYNC = 0x0000;
constexpr DWORD SND_ASYNC = 0x0001;
constexpr DWORD SND_NODEFAULT = 0x0002;
constexpr DWORD SND_LOOP = 0x0008;
constexpr DWORD SND_FILENAME = 0x00020000;

BOOL PlaySoundA(LPCSTR sound, HMODULE module, DWORD flags);

namespace qm {

// The ALSA device sounds play on ("default" unless set; tests use "null").
void SetPlaySoundDevice(const char* device);

// Whether a sound plays on the player thread now.
bool IsSoundPlaying();

} // namespace qm
