#pragma once

// While the per-sample routine is linked into buffer perSample, the code of
// stream values that cannot change between samples (computed from constants
// and data values only) goes to a second routine instead, linked at the
// same time into constant at constantPosition and run when those inputs
// change rather than every sample. Both buffers are those of link scopes
// open on the linking thread (RoutineLinker.h). Code for any other buffer
// (a voice routine linked on the way) stays where it was going.

#include "platform/WinTypes.h"

class CConstantCodeScope {
public:
    CConstantCodeScope(BYTE* perSample, BYTE* constant, int& constantPosition);
    ~CConstantCodeScope();
    CConstantCodeScope(const CConstantCodeScope&) = delete;
    CConstantCodeScope& operator=(const CConstantCodeScope&) = delete;

    // The buffer and position for code of a constant value that was going
    // to destination: the constant routine's when destination is the
    // per-sample routine of the innermost scope; false (nothing changed)
    // otherwise.
    static bool Redirect(BYTE*& destination, int*& position);
    // Whether any code went to the constant routine.
    bool HasCode() const { return m_constantPosition != m_start; }

private:
    BYTE* m_perSample;
    BYTE* m_constant;
    int& m_constantPosition;
    int m_start;
    CConstantCodeScope* m_outer;
};
