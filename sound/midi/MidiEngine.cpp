/*
 * Finds the MIDI side of a model engine by a run-time cast, which gives null for null.
 */
#include "sound/midi/MidiEngine.h"

#include "model/ModelEngine.h"

IMidiEngine* MidiEngineOf(IModelEngine* engine)
{
    return dynamic_cast<IMidiEngine*>(engine);
}
