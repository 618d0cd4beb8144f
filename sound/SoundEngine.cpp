/*
 * Reaches an engine's sound side by a run-time cast, which yields null where there is none.
 */
#include "sound/SoundEngine.h"

#include "model/ModelEngine.h"

ISoundEngine* SoundEngineOf(IModelEngine* engine)
{
    return dynamic_cast<ISoundEngine*>(engine);
}
