#pragma once

// Float samples stored in a schematic: a count read from the file is not
// trusted; the bytes are read in pieces, so that a count beyond the end of
// the file fails there (CArchiveException) before a buffer of that size is
// allocated.

#include "model/MemBlock.h"

class CArchive;

// A block over the samples read; empty for a count of 0 or less. Throws
// CArchiveException for a count the file does not hold.
OwnedMemBlock ReadSavedSamples(CArchive& ar, int samples, int channels);
