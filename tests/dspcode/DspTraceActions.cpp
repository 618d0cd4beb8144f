/*
 * Instantiates the grammar for the tracing action class, once for all tests.
 */
#include "tests/dspcode/DspTraceActions.h"

template const char* ParseDspCode<DspTraceActions>(const char*, const char*);
