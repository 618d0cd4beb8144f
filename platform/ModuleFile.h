#pragma once

// The library's own file. A plug-in reads the table appended to the file it
// was loaded from, so it asks the dynamic loader which object holds its code.

#include "platform/CString.h"

// The full path of the shared object (or program) that holds this code;
// empty when the loader cannot tell.
CString GetThisModuleFileName();

// Keeps the object that holds this code loaded until the process ends, for
// state that cannot be torn down (a thread that runs for the process's life).
void PinThisModule();
// The same for the loaded object that holds the address (a function of a
// library): for libraries whose state outlives their users, such as those
// that register types with GLib, which never forgets a type's name.
void PinModuleOf(const void* address);
