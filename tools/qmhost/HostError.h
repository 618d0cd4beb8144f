#pragma once

// The errors qmhost reports: each becomes one line "qmhost: <text>" and a
// non-zero exit status in main. They are the tools' shared errors: a
// failure while running (a file, the plug-in, the rendering; exit status 1)
// and a command line qmhost cannot run (CUsageError; exit status 2, the
// usage text follows).

#include "tools/common/ToolCommandLine.h"

using CHostError = CToolError;
