#pragma once

// The records connectors keep for stream code: the value slot through which
// a data output feeds stream code, and the probe record's layout.

#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <map>
#include <vector>

class CMonoSoundProcess;
class CInst;

// The bus items of an input with several links: its own 32-byte working
// slot and one 32-byte slot per item name, where the items of all links are
// summed.
struct CBusOffsetMap {
    int ownOffset = 0;
    std::map<CString, int> itemOffsets; // names in byte order
    CString lastName;                   // of the last data initialisation
    int lastId = -1;
};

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

// One source of combined stream code: its data offset and precision.
struct CombinedSource {
    int offset;
    int precision;
};

// Appends to stage buffer stage the code that sums the sources into
// destination in precision target: the load snippet for the first source
// and the merge snippet for each next one, "io" at the source and, when the
// precisions differ, "tmp" at scratch; then the store snippet with "io" at
// destination. A missing snippet throws CTextException with its number.
void AppendCombineCode(const std::vector<CombinedSource>& sources, int target, int scratch, int destination, int stage,
                       BYTE* code, int& position);

// Precision of a connector type in stream code, the stream value kind that
// numbers the link snippets (BuiltinSnippets.h): 1 double stream types,
// 2 boolean stream types, 0 otherwise.
int StreamPrecision(int type);
