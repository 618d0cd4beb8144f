#pragma once

// PlaybackValues: the host's transport as one process-wide record shared by
// every plug-in instance of the process: tempo, song position and bar start
// in quarter notes, time signature, offline rendering and playing. Each
// value is held twice, as a double and as a float, at addresses that stay
// fixed for the life of the process, because generated stream code reads
// them every sample straight from there (in the precision it computes in).
// The two flags are held in mask form: all bits set for true, 0 for false.
//
// Each value has a change flag and a list of listeners. The setters raise
// the flag when the value changes; NotifyPlaybackListeners tells the
// listeners of every raised value once and lowers the flags.
//
// Threads: the setters and the notification run on the host's audio thread
// at the start of its audio and event calls, AdvancePpqPosition inside the
// block. Readers on other threads read the values without a lock, as plain
// stores of doubles and floats. The listener lists are changed and walked
// under EngineMutex, so a component that registers on the GUI thread never
// races another instance's audio thread walking the same list.

#include "platform/WinTypes.h"

class IPlaybackInfoListener;

// The value slots; a listener registers for one of them.
enum PlaybackValueKind : int {
    kPlaybackTempo = 0,       // beats per minute, initially 120
    kPlaybackUnused = 1,      // a listener list only; no setter raises it
    kPlaybackPpqPosition = 2, // song position in quarter notes, initially 0
    kPlaybackBarStart = 3,    // start of the current bar in quarter notes, initially 0
    kPlaybackNumerator = 4,   // time signature numerator, initially 4
    kPlaybackDenominator = 5, // time signature denominator, initially 4
    kPlaybackOffline = 6,     // mask: the host renders offline
    kPlaybackPlaying = 7,     // mask: the host's transport plays
    kPlaybackValueCount = 8,
};

struct CPlaybackValues {
    alignas(16) double doubles[kPlaybackValueCount];
    alignas(16) float floats[kPlaybackValueCount];
    BYTE changed[kPlaybackValueCount];
};

// The process-wide values. Generated code binds to &PlaybackValues.floats[k]
// and &PlaybackValues.doubles[k]; C++ readers use the functions below.
extern CPlaybackValues PlaybackValues;

// The double form of a flag: all 64 bits set for true, 0.0 for false.
double BoolToBitMask(bool flag);

// Fixed addresses of one value's two copies.
const double* GetPlaybackDoubleAddress(int kind);
const float* GetPlaybackFloatAddress(int kind);
double GetPlaybackValue(int kind);
bool IsPlaybackFlagSet(int kind); // a mask value is true
bool IsPlaybackValueChanged(int kind);

// Value setters raise the flag when the value differs from the stored
// double; the mask setters when the truth value differs from the stored one.
void SetTransportTempo(double tempo);
void SetTransportPpqPosition(double position);
void SetTransportBarStart(double position);
void SetTransportTimeSigNumerator(double numerator);
void SetTransportTimeSigDenominator(double denominator);
void SetTransportOffline(bool offline);
void SetTransportPlaying(bool playing);

// Adds quarterNotes (the engine's quarter notes per sample, while the host
// plays) to the song position; raises its flag when the amount is not 0.
// The audio output calls it every sample, so it is inline; a loop over a
// block's samples may raise the flag once (MarkPpqPositionMoved) and step
// the position (StepPpqPosition) each sample.
inline void MarkPpqPositionMoved(double quarterNotes)
{
    if (quarterNotes != 0.0)
        PlaybackValues.changed[kPlaybackPpqPosition] = 1;
}
inline void StepPpqPosition(double quarterNotes)
{
    const double position = PlaybackValues.doubles[kPlaybackPpqPosition] + quarterNotes;
    PlaybackValues.doubles[kPlaybackPpqPosition] = position;
    PlaybackValues.floats[kPlaybackPpqPosition] = static_cast<float>(position);
}
inline void AdvancePpqPosition(double quarterNotes)
{
    StepPpqPosition(quarterNotes);
    MarkPpqPositionMoved(quarterNotes);
}

// For every raised flag, in slot order: lowers it and tells each listener of
// that slot, in registration order, with the slot and a run-time id. One id
// serves the whole pass, drawn from the engine of the first listener that
// has one; listeners without an engine before that one are skipped.
void NotifyPlaybackListeners();

// An add ignores a listener already in the slot's list (and null, and a slot
// outside 0..7); a remove takes the first occurrence.
void AddPlaybackListener(int kind, IPlaybackInfoListener* listener);
void RemovePlaybackListener(int kind, IPlaybackInfoListener* listener);

// Back to the initial values, flags lowered, lists emptied (for tests).
void ResetPlaybackValues();
