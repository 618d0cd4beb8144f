#pragma once

// IVoiceGroupMemory: a stream component of poly code that keeps memory of
// its own for each voice group, outside the data blocks (a delay line is
// too large for them). The voice groups' list tells it, under EngineMutex,
// when a group starts playing and when a voice starts on a channel of a
// group that already plays, so that every voice begins with memory that
// holds nothing of an earlier one. A group's index is one that no other
// playing group of the list has.

class CAsmCode;
class CPolySoundProcess;

class IVoiceGroupMemory {
public:
    // The code object whose variables live in the groups; the list forgets
    // the memory when that code goes.
    virtual CAsmCode* GetVoiceGroupCode() = 0;
    // The group was taken for its first voice; its variables hold their
    // initial values.
    virtual void OnVoiceGroupStarted(CPolySoundProcess& group) = 0;
    // A voice starts on the channel of a group whose other channels play on.
    virtual void OnVoiceStarted(CPolySoundProcess& group, int channel) = 0;

protected:
    ~IVoiceGroupMemory() = default;
};
