/*
 * Turns a sub-category index into its text by direct table lookup, with a fallback for indexes out
 * of range.
 */
#include "engine/Vst3SubCategories.h"

namespace {

// Position is the index, so kVst3InstrumentSubCategory (19) must stay on "Instrument"; a missing
// entry would still compile and leave a null pointer at the end.
constexpr const char* kSubCategories[kVst3SubCategoryCount] = {
    "Fx", // 0
    "Fx|Analyzer",
    "Fx|Delay",
    "Fx|Distortion", // 1-3
    "Fx|Dynamics",
    "Fx|EQ",
    "Fx|Filter", // 4-6
    "Fx|Generator",
    "Fx|Instrument",
    "Fx|Instrument|External", // 7-9
    "Fx|Mastering",
    "Fx|Modulation",
    "Fx|Network", // 10-12
    "Fx|Pitch Shift",
    "Fx|Restoration",
    "Fx|Reverb", // 13-15
    "Fx|Spatial",
    "Fx|Surround",
    "Fx|Tools", // 16-18
    "Instrument",
    "Instrument|Drum",
    "Instrument|External", // 19-21
    "Instrument|Piano",
    "Instrument|Sampler",
    "Instrument|Synth",         // 22-24
    "Instrument|Synth|Sampler", // 25
};

} // namespace

CString GetVst3SubCategory(int index)
{
    if (index < 0 || index >= kVst3SubCategoryCount)
        return kSubCategories[0];
    return kSubCategories[index];
}
