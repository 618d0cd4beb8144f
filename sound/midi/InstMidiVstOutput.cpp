/*
 * Passes incoming MIDI messages on to the host through the MIDI engine, and on destruction has
 * that engine forget the component so that it does not keep a pointer to a deleted object.
 */
#include "sound/midi/InstMidiVstOutput.h"

#include "model/ComponentFactory.h"
#include "sound/midi/MidiEngine.h"

CInstMidiVstOutput::CInstMidiVstOutput(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{}

CInstMidiVstOutput::~CInstMidiVstOutput()
{
    if (IMidiEngine* engine = MidiEngineOf(GetEngine()))
        engine->ForgetVstMidiOutput(this);
}

void CInstMidiVstOutput::L2R_Midi(int /*id*/, const CMidiMessage& message, short /*index*/)
{
    if (IMidiEngine* engine = MidiEngineOf(GetEngine()))
        engine->SendMidiToHost(message);
}

REGISTER_COMPONENT_CLASS(CInstMidiVstOutput, CreateComponentOf<CInstMidiVstOutput>);
