/*
 * Defines one process-wide flag byte, 0 at start, which threads share without a lock.
 */
#include "engine/ExternalInput.h"

std::atomic<BYTE> ExternalInputActive{0};
