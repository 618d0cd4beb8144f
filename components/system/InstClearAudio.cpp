/*
 * Forwards a trigger on any input to the engine as a rebuild; without an engine it does nothing.
 */
#include "components/system/InstClearAudio.h"

#include "engine/Synth.h"
#include "model/ComponentFactory.h"

void CInstClearAudio::L2R_TriggerId(int /*id*/, short /*index*/)
{
    if (CSynth* synth = SynthOf(GetEngine()))
        synth->RebuildAfterBusChange();
}

REGISTER_COMPONENT_CLASS(CInstClearAudio, CreateComponentOf<CInstClearAudio>);
