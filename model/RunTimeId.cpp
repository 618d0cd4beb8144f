#include "model/RunTimeId.h"

#include <atomic>

namespace {
std::atomic<unsigned int> fallbackRunTimeIds{0};
}

int NewFallbackRunTimeId()
{
    // Unsigned, so the wrap from the largest id to the smallest is defined.
    return static_cast<int>(fallbackRunTimeIds.fetch_add(1, std::memory_order_relaxed) + 1);
}
