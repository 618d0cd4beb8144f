#pragma once

// IVoices: the source of polyphonic voices (the MIDI-to-voices components).
// It hands itself over with every new voice, and the poly sound process
// that plays the voice tells it when the voice has finished, so that the
// source can forget it. Called under EngineMutex.

#include "platform/WinTypes.h"

class IVoices {
public:
    virtual ~IVoices() = default;
    virtual void VoiceFinished(DWORD voiceId) = 0;
};
