#pragma once

// What qmasm and qmdsp print of an assembly text: the four stage buffers
// in hex, one line each ("stage0: 55 8b ea"), then every variable with its
// declaration text; or, when the text does not assemble, the assembler's
// messages.

#include "platform/CString.h"

#include <string>

// Assembles the text for the target and prints it to standard output.
// Returns the tool's exit status: 0, or 1 when the text does not assemble.
int PrintAssembledCode(const CString& text, int target);

// The target of "--target 1|2"; CUsageError for any other value.
int ParseAssemblyTarget(const std::string& value);
