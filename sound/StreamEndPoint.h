#pragma once

// IStreamEndPoint: a stream component that is a root of the code walk
// besides the audio output's inputs (it turns a stream into a value, an
// array or a Ruby value, or feeds a poly process). It is one of the engine's
// listener interfaces; the engine passes these calls to every registered end
// point, in registration order.

#include "sound/EngineListeners.h"
