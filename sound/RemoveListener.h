#pragma once

// Sound processes tell the output connectors that write values into their
// block through the component model's remove listener.
#include "model/RemoveListener.h"
