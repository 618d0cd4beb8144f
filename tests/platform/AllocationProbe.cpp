/*
 * Replaces global operator new and delete with malloc and free, and records the largest requested
 * size in process-wide atomics while a probe lives.
 */
#include "AllocationProbe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> g_armed{false};
std::atomic<std::size_t> g_largest{0};

} // namespace

AllocationProbe::AllocationProbe()
{
    g_largest = 0;
    g_armed = true;
}

AllocationProbe::~AllocationProbe()
{
    g_armed = false;
}

std::size_t AllocationProbe::Largest() const
{
    return g_largest;
}

// Kept in this file alone, so that no caller sees new and delete inlined.
void* operator new(std::size_t size)
{
    if (g_armed) {
        std::size_t seen = g_largest;
        // A failed exchange reloads seen, so a larger size stored by another thread ends the loop.
        while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
        }
    }
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
