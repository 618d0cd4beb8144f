#pragma once

// The exception thrown when memory for a copy of the caller's data cannot
// be had; the boundary that catches it reports the failure.

#include <exception>

class CMemoryException : public std::exception {
public:
    const char* what() const noexcept override { return "out of memory"; }
};
