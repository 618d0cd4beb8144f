/*
 * Compiles the assembly grammar for the test actions, for other tests to link to.
 */
#include "tests/asm/AsmGrammarTestActions.h"

template const char* ParseAssembly<AsmGrammarTestActions>(AsmGrammarTestActions&, const char*, const char*);
