#pragma once

// The modules of the System library that the editor ships beside its
// executable (Modules/System), written by qmexample --system-module.

#include <string>

// Writes the System module of that name as a module file; false for a
// name that is not one of them or when the file cannot be written.
bool WriteSystemModule(const std::string& name, const std::string& path);

// The names WriteSystemModule knows, for the usage text.
const char* SystemModuleNames();
