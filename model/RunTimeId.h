#pragma once

// Run-time ids mark propagation waves: every pull, trigger or stream-type
// wave carries one, and a component handles each id once. Ids are only
// compared for equality; the counters are 32-bit and wrap.

// If stored equals id, false; otherwise stores id and answers true. Wave
// handlers call it first so that a wave is handled once.
inline bool UpdateIfChanged(int id, int& stored)
{
    if (stored == id)
        return false;
    stored = id;
    return true;
}

// The next id of the process-wide counter, for components without an
// engine. Atomic: the GUI, audio and device threads draw ids at once.
int NewFallbackRunTimeId();
