#pragma once

// What the Ruby thread runs once the interpreter is up: the Windows-1252
// encoding as the default, the paths Ruby code sees, and the definers of
// the program's Ruby classes in their order. Ruby thread only.

struct CRubyClassHandles;

void RunRubyStartup(CRubyClassHandles& classes);
