/*
 * Turns each MIDI message from the host into a timed event for output 0, stamped with the engine's
 * current time, and hands it to the engine for scheduling.
 */
#include "engine/InstMidiVstInput.h"

#include "engine/Synth.h"
#include "engine/TimedEventScheduler.h"
#include "model/TimedEventMIDI.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorOut.h"

#include <memory>

CInstMidiVstInput::CInstMidiVstInput(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{}

CInstMidiVstInput::~CInstMidiVstInput()
{
    // The engine hands messages to this component, so it has to forget it before the object is
    // gone.
    if (CSynth* synth = SynthOf(GetEngine()))
        synth->ForgetVstMidiInput(this);
}

void CInstMidiVstInput::ReceiveMidi(const CMidiMessage& message)
{
    CSynth* synth = SynthOf(GetEngine());
    if (synth == nullptr || GetOutput(0) == nullptr)
        return;
    // The host's MIDI arrives on the audio thread: the event comes from the
    // engine's pool, not the heap.
    std::unique_ptr<CTimedEventMIDI> event(
        new (synth->GetScheduler().EventPool()) CTimedEventMIDI(nullptr, synth->GetEngineTime()));
    event->m_connector = GetOutput(0);
    event->m_message = message;
    // Ownership moves to the engine here, so connector and message are set before.
    synth->ScheduleEvent(std::move(event));
}

REGISTER_COMPONENT_CLASS(CInstMidiVstInput, CreateComponentOf<CInstMidiVstInput>);
