#include "sound/midi/InstMidiVstOutput.h"

#include "engine/Synth.h"
#include "model/ComponentFactory.h"

CInstMidiVstOutput::CInstMidiVstOutput(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{}

CInstMidiVstOutput::~CInstMidiVstOutput()
{
    if (CSynth* synth = SynthOf(GetEngine()))
        synth->ForgetVstMidiOutput(this);
}

void CInstMidiVstOutput::L2R_Midi(int /*id*/, const CMidiMessage& message, short /*index*/)
{
    if (CSynth* synth = SynthOf(GetEngine()))
        synth->SendMidiToHost(message);
}

REGISTER_COMPONENT_CLASS(CInstMidiVstOutput, CreateComponentOf<CInstMidiVstOutput>);
