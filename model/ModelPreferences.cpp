#include "model/ModelPreferences.h"

#include <atomic>

namespace {
// Each value on its own: readers on the audio thread never wait.
std::atomic<bool> displayExactFloats{ModelPreferences{}.displayExactFloats};
std::atomic<bool> savePositionsAsBytes{ModelPreferences{}.savePositionsAsBytes};
std::atomic<int> triggerLimitMode{ModelPreferences{}.triggerLimitMode};
} // namespace

ModelPreferences GetModelPreferences()
{
    return {displayExactFloats.load(), savePositionsAsBytes.load(), triggerLimitMode.load()};
}

void SetModelPreferences(const ModelPreferences& values)
{
    displayExactFloats = values.displayExactFloats;
    savePositionsAsBytes = values.savePositionsAsBytes;
    triggerLimitMode = values.triggerLimitMode;
}
