#include "engine/InstMidiVstInput.h"

#include "engine/Synth.h"
#include "engine/TimedEventMIDI.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorOut.h"

#include <memory>

CInstMidiVstInput::CInstMidiVstInput(short typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(typeId, synth, parent, x, y)
{}

CInstMidiVstInput::~CInstMidiVstInput()
{
    if (CSynth* synth = GetSynth())
        synth->ForgetVstMidiInput(this);
}

void CInstMidiVstInput::ReceiveMidi(const CMidiMessage& message)
{
    CSynth* synth = GetSynth();
    if (synth == nullptr || GetOutput(0) == nullptr)
        return;
    auto event = std::make_unique<CTimedEventMIDI>(nullptr, synth->GetEngineTime());
    event->m_connector = GetOutput(0);
    event->m_message = message;
    synth->ScheduleEvent(std::move(event));
}

REGISTER_COMPONENT_CLASS(CInstMidiVstInput, CreateComponentOf<CInstMidiVstInput>);
