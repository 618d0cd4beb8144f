#pragma once

// What the run-time assembler, the wavetables and the sound processes read
// of the engine: the run mode, the plug-in header's switch for wavetable
// cache files and an engine's closing flag. The engine side installs its
// answers (SetEngineServices) when the library is loaded, before any code
// is compiled.

#include <atomic>

// Set from an exported plug-in's header: every wavetable is computed in
// memory, no cache file is read or written. Process-wide.
extern std::atomic<bool> WavetablesWithoutCacheFiles;

// Installs the engine's answers again (after a test replaced them).
void InstallAssemblerServices();
