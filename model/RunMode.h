#pragma once

// RunMode: how the library runs, process-wide. 0 the editor application,
// 1 an exported program, 2 a plug-in, 3 a plug-in being exported or
// checked. The plug-in entry sets it before the schematic loads.

int GetRunMode();
void SetRunMode(int mode);

// Run modes 1 to 3: no editor, no registry, no bend points kept.
bool IsPluginOrExportRunMode();

// Run modes 2 and 3: a plug-in.
bool IsPluginRunMode();
