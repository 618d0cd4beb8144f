#pragma once

// IRecoveryHost: what embeds a schematic window in the editor (the
// application's frame) writes the recovery copy of the schematic when the
// window's recovery timer finds edits pending, and hears when recovery was
// switched off.
//
// Threads: the window's (GUI) thread.

class IRecoveryHost {
public:
    virtual ~IRecoveryHost() = default;
    // True when the copy was written.
    virtual bool SaveRecoveryCopy() = 0;
    virtual void OnRecoveryOff() = 0;
};
