/*
 * Counts which connectors of a module become pins of its exported plug-in, and holds the text
 * shown when there are none. The count walks the inputs, then the outputs, and last asks the
 * module's engine for a VST MIDI input.
 */
#include "engine/PluginPins.h"

#include "engine/Synth.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"

namespace {

bool IsAudio(int type)
{
    return type == ctMono || type == ctStream;
}

} // namespace

const char* const kNoPluginPinsText =
    "The plug-in would have no audio or MIDI pins: a host could neither feed it nor hear it. Place an input port "
    "and an output port (In and Out, for mono streams) at the top of the schematic and link them through what "
    "the plug-in does, or a MIDI input for an instrument.";

PluginPins CountPluginPins(CInstCustom& module)
{
    PluginPins pins;
    for (int i = 0; i < module.GetInputCount(); ++i) {
        const int type = module.GetInput(i)->GetType();
        pins.audioInputs += IsAudio(type) ? 1 : 0;
        pins.midi += type == ctMidi ? 1 : 0;
    }
    for (int i = 0; i < module.GetOutputCount(); ++i) {
        const int type = module.GetOutput(i)->GetType();
        pins.audioOutputs += IsAudio(type) ? 1 : 0;
        pins.midi += type == ctMidi ? 1 : 0;
    }
    // A null engine adds nothing. A module with one Midi input and one Midi output inside an
    // engine that has the component counts 3.
    if (CSynth* engine = SynthOf(module.GetEngine()); engine && engine->HasVstMidiInput())
        ++pins.midi;
    return pins;
}
