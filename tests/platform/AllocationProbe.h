#pragma once

// Records the largest single allocation through operator new while armed,
// so a test can show that no allocation of a given size was attempted.
// The test program's operator new and delete are replaced for this.

#include <cstddef>

class AllocationProbe {
public:
    AllocationProbe();
    ~AllocationProbe();
    AllocationProbe(const AllocationProbe&) = delete;
    AllocationProbe& operator=(const AllocationProbe&) = delete;

    std::size_t Largest() const;
};
