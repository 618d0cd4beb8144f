#include "sound/midi/InstMidiVstOutput.h"

#include "engine/Synth.h"
#include "model/ComponentFactory.h"

CInstMidiVstOutput::CInstMidiVstOutput(short typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(typeId, synth, parent, x, y)
{}

CInstMidiVstOutput::~CInstMidiVstOutput()
{
    if (CSynth* synth = GetSynth())
        synth->ForgetVstMidiOutput(this);
}

void CInstMidiVstOutput::L2R_Midi(int /*id*/, const CMidiMessage& message, short /*index*/)
{
    if (CSynth* synth = GetSynth())
        synth->SendMidiToHost(message);
}

REGISTER_COMPONENT_CLASS(CInstMidiVstOutput, CreateComponentOf<CInstMidiVstOutput>);
