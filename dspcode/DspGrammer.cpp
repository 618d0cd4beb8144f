// The grammar compiles slowly: it is instantiated here once for the
// translator's actions.

#include "dspcode/DspGrammer.h"

#include "dspcode/CDspTranslator.h"

template const char* ParseDspCode<CDspTranslator>(const char*, const char*);
