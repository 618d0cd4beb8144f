#pragma once

// The process-wide run mode: 0 the editor, 1 an exported program, 2 a
// plug-in, 3 a plug-in of the other kind. Set once at start-up, read from
// any thread.

int GetRunMode();
void SetRunMode(int mode);

// True in the plug-in modes, 2 and 3.
bool IsPluginRunMode();

// True in the modes without the editor (1 to 3), in which nothing reads or
// writes the user's settings.
bool IsEditorlessRunMode();
