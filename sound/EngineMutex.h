#pragma once

// EngineMutex: one recursive mutex for every engine of the process. The
// audio paths hold it for a block, the 10 ms engine timer while it fires,
// and every change of what the audio side reads takes it.
//
// Lock order, outermost first; a thread that holds a lock takes only locks
// further down the list:
//   1. CSynth::m_mutex (pausing and resuming the audio drivers)
//   2. CSynth::m_viewMutex (drawing, the central tickers)
//   3. EngineMutex
//   4. leaf locks, which are never held while anything else is taken or
//      any callback runs: the scheduler's queue mutex, the sync-event
//      queue's mutex, the run state's mutexes, the message loop's mutex,
//      the plug-in's queue of MIDI for the host.
// The playback values' listener lists (PlaybackValues.h) are changed and
// walked under EngineMutex; their listeners are told holding it, as timed
// events fired on the audio side are.
// So the GUI thread may take EngineMutex inside the view mutex (a tick that
// edits the schematic), but a thread that holds EngineMutex (an audio block,
// the engine timer firing events) must not wait for the view mutex: view
// invalidation on those paths may only try it, or queue dirty rectangles.
// One exception to "leaf": the run state's deferred-items mutex is held
// across its polls, which may redraw (view mutex). Its polls run only on the
// GUI thread with no other lock held, and other threads hold it for one
// append or removal, so it cannot close a cycle.

#include "platform/WinTypes.h"

void LockEngine();
void UnlockEngine();
// Waits at most timeoutMs; true when taken (then UnlockEngine releases it).
// A driver's thread takes it so for its block: starting and stopping a
// driver under EngineMutex waits for the driver's thread, which therefore
// gives up (and plays the block as silence) rather than wait without limit.
bool TryLockEngine(DWORD timeoutMs);
// How many threads wait for EngineMutex at this moment, each holding the way
// in (the next release is theirs); for diagnostics and tests.
int EngineLockWaiters();

class CEngineLock {
public:
    CEngineLock() { LockEngine(); }
    ~CEngineLock() { UnlockEngine(); }
    CEngineLock(const CEngineLock&) = delete;
    CEngineLock& operator=(const CEngineLock&) = delete;
};
