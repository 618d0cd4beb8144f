#pragma once

// The process-wide wavetables that stream code names as symbols: sine and
// cosine with 65,536 points per cycle, and band-limited sawtooth and
// triangle waves as 1024 tables of 2048 samples (table n holds the
// harmonics up to n), each in single and double precision. Tables are
// created on first request and never freed.

#include "asm/StreamCodeNames.h"
#include "platform/WinTypes.h"

// The start of the table named in WaveShapeNames, or null for any other name. The large
// tables come from the cache file or are computed; in the editor run mode
// that happens on a worker thread and the address is returned at once (the
// storage starts zeroed), in every other run mode the table is complete
// when this returns.
const void* GetWavetable(const char* name);
bool IsWavetableName(const char* name);

// The shape names of older files: 1 "sine", 2 "sawtooth", 3 "triangle",
// the empty name for any other id.
const char* GetWaveShapeName(int id);

// Waits until every table that a worker is filling is complete.
void WaitForWavetableWorkers();
