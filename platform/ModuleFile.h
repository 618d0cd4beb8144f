#pragma once

// The library's own file. A plug-in reads the table appended to the file it
// was loaded from, so it asks the dynamic loader which object holds its code.

#include "platform/CString.h"

// The full path of the shared object (or program) that holds this code;
// empty when the loader cannot tell.
CString GetThisModuleFileName();

// Adds one reference to the library at path that is never released, so that
// it stays mapped until the process ends. False when it cannot be loaded.
bool LoadLibraryA(const char* path);
