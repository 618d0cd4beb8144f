// The grammar compiles slowly: it is instantiated here once for the
// assembler's actions.

#include "asm/AsmGrammer.h"

#include "asm/CAsmCompiler.h"

template const char* ParseAssembly<CAsmCompiler>(CAsmCompiler&, const char*, const char*);
