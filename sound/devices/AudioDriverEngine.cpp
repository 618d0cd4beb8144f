/*
 * Defines the process-wide driver state and finds the driver-facing interface of an engine.
 */
#include "sound/devices/AudioDriverEngine.h"

#include "model/ModelEngine.h"

std::atomic<int> AudioDriverState{adsNone};

IAudioDriverEngine* DriverEngineOf(IModelEngine* engine)
{
    return dynamic_cast<IAudioDriverEngine*>(engine);
}
