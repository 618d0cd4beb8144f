/*
 * Holds the preferences as separate atomics, which are read into one struct and written from one.
 * There is no lock around the group, so a read during a write can mix old and new values; code
 * must not rely on two of them matching.
 */
#include "model/ModelPreferences.h"

#include <atomic>

namespace {
// Each value on its own: readers on the audio thread never wait.
constexpr ModelPreferences kDefaults{};
// Started from kDefaults, so the struct's member initialisers stay the one place for defaults.
std::atomic<bool> displayExactFloats{kDefaults.displayExactFloats};
std::atomic<bool> savePositionsAsBytes{kDefaults.savePositionsAsBytes};
std::atomic<int> triggerLimitMode{kDefaults.triggerLimitMode};
std::atomic<float> defaultZoom{kDefaults.defaultZoom};
std::atomic<float> linkCurvature{kDefaults.linkCurvature};
std::atomic<bool> linksOnTop{kDefaults.linksOnTop};
std::atomic<bool> autoCloseProperties{kDefaults.autoCloseProperties};
} // namespace

ModelPreferences GetModelPreferences()
{
    // Designated initialisers must follow the order in which the struct declares its members.
    return {.displayExactFloats = displayExactFloats.load(),
            .savePositionsAsBytes = savePositionsAsBytes.load(),
            .triggerLimitMode = triggerLimitMode.load(),
            .defaultZoom = defaultZoom.load(),
            .linkCurvature = linkCurvature.load(),
            .linksOnTop = linksOnTop.load(),
            .autoCloseProperties = autoCloseProperties.load()};
}

// Replaces the whole set, so changing one value means starting from GetModelPreferences.
void SetModelPreferences(const ModelPreferences& values)
{
    displayExactFloats = values.displayExactFloats;
    savePositionsAsBytes = values.savePositionsAsBytes;
    triggerLimitMode = values.triggerLimitMode;
    defaultZoom = values.defaultZoom;
    linkCurvature = values.linkCurvature;
    linksOnTop = values.linksOnTop;
    autoCloseProperties = values.autoCloseProperties;
}
