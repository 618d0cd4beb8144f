#pragma once

// The code target a schematic is being saved for: CAsmCode::kTargetX86 (1)
// normally, kTargetX64 (2) while it is saved for the 64-bit form of the
// run-time, when the DSP code component writes code compiled for that
// target. Process-wide; the exporters set it around writing a module.

#include <atomic>

inline std::atomic<int>& SavedCodeTarget()
{
    static std::atomic<int> target{1};
    return target;
}
