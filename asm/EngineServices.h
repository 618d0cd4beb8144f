#pragma once

// The few engine values that the assembler and the wavetables read. The
// assembler stands below the engine, so the engine installs its own answers
// at start-up with SetEngineServices; without them the editor defaults
// answer: run mode 0, wavetable cache on, large-array warning not shown yet.
// Install before the first compile; the functions are read without a lock.

struct EngineServices {
    int (*runMode)() = nullptr;            // RunMode: 0 editor, 2 plug-in
    bool (*wavetableCacheOff)() = nullptr; // the plug-in header's cache switch
    // Returns true once per process, the first time an array variable is
    // too large, and records that the warning was shown (a preferences flag).
    bool (*claimLargeArrayWarning)() = nullptr;
};

void SetEngineServices(const EngineServices& services);

int EngineRunMode();
bool EngineIsEditorRunMode();
bool EngineWavetableCacheOff();
bool EngineClaimLargeArrayWarning();
