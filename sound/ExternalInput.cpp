/*
 * Defines the one process-wide flag, which starts out lowered at 0.
 */
#include "sound/ExternalInput.h"

std::atomic<BYTE> ExternalInputActive{0};
