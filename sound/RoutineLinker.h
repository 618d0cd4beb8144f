#pragma once

// Linking a routine appends the stage code of many code objects to one
// buffer through R2L_Compile (destination, position), which carries no
// capacity. While a routine is linked, a CRoutineLinkScope names that
// buffer and its capacity, and every append goes through AppendRoutineCode,
// which writes only what fits. A piece that does not fit is not written,
// the position stays, and the scope remembers the overflow, so a routine
// that did not fit is never taken for complete.

#include "platform/WinTypes.h"

class CAsmCode;

class CRoutineLinkScope {
public:
    CRoutineLinkScope(BYTE* buffer, int capacity);
    ~CRoutineLinkScope();
    CRoutineLinkScope(const CRoutineLinkScope&) = delete;
    CRoutineLinkScope& operator=(const CRoutineLinkScope&) = delete;

    bool Overflowed() const { return m_overflow; }

private:
    friend bool AppendRoutineCode(BYTE* destination, int& position, const BYTE* code, DWORD size);
    BYTE* m_buffer;
    int m_capacity;
    bool m_overflow = false;
    CRoutineLinkScope* m_outer;
};

// Appends size bytes at destination + position and advances position, when
// destination is the buffer of the innermost scope of this thread and the
// bytes fit. Otherwise nothing is written and false is answered (marking
// the scope's overflow when there is one).
bool AppendRoutineCode(BYTE* destination, int& position, const BYTE* code, DWORD size);
// The same for stage buffer n of a code object.
bool AppendStageCode(const CAsmCode& code, int n, BYTE* destination, int& position);
