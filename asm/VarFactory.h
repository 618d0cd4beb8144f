#pragma once

// Variables made from the kind byte of a stored record, before their Load.

#include "asm/Var.h"

#include <memory>

// A variable of that kind (1 to 8) with a placeholder name and default
// contents, or null for any other kind.
std::unique_ptr<CVar> CreateVariableOfKind(CAsmCode* owner, int kind);

// The bytes an object of that kind's class takes (what a copy placed in a
// code object's variable memory needs), or 0 for any other kind.
size_t VariableObjectSize(int kind);
