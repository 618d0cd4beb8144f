#pragma once

// Memory that generated machine code runs from: readable, writable and
// executable, so that a routine can be linked into it and then called.

#include "platform/WinTypes.h"

// Replaces buffer by a new one of size bytes that holds the first
// min(size, capacity) bytes of the old one (zeros where there was none),
// frees the old one and stores size as the capacity. A size of 0 frees the
// buffer. When no memory can be had, returns false and leaves buffer and
// capacity as they were.
bool AllocateExecutableBuffer(BYTE*& buffer, DWORD& capacity, DWORD size);

// Frees a buffer of AllocateExecutableBuffer; buffer and capacity become 0.
void FreeExecutableBuffer(BYTE*& buffer, DWORD& capacity);
