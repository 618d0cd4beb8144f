#pragma once

// The records connectors keep for stream code: the value slot through which
// a data output feeds stream code, and the probe record's layout.

#include "platform/WinTypes.h"

class CMonoSoundProcess;
class CInst;

// A data output whose value stream code reads: 16 bytes of four equal
// floats at an offset of the mono (and, while a poly process compiles, the
// poly) data block.
struct CStreamValueSlot {
    int lastId = -1;
    int unused = 0;
    int monoOffset = 0;
    float value = 0.0f;
    int polyOffset = 0;
    CMonoSoundProcess* process = nullptr; // not owned
    CInst* polyComponent = nullptr;       // the voices-to-poly component; not owned
};

// Writes value into the four lanes at offset when the 16 bytes lie inside
// the block of size bytes; answers whether it did.
bool WriteFourLanes(BYTE* block, int size, int offset, float value);

// Precision of a connector type in stream code: 1 double stream types,
// 2 boolean stream types, 0 otherwise.
int StreamPrecision(int type);
