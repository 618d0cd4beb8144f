/*
 * Three components take MIDI in through L2R_Midi and drop what arrives with an index other than 0
 * or kTimedMidiIndex. The channel filter forwards within the call itself, the note filter hands
 * the message to the MIDI engine as an event, and the buffer stores it until a trigger comes. Only
 * the buffer keeps state between calls; the two filters pull their comparison value from input 1
 * for the messages they examine.
 */
#include "sound/midi/InstMidiFilters.h"

#include "model/TimedEventMIDI.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ModelEngine.h"
#include "sound/midi/MidiEngine.h"

#include <memory>

// ---- Channel -----------------------------------------------------------------------------

CInstMidiChannelFilter::CInstMidiChannelFilter(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{}

void CInstMidiChannelFilter::L2R_Midi(int id, const CMidiMessage& message, short index)
{
    if (index != 0 && index != kTimedMidiIndex)
        return;
    if (message.m_channel == GetInput(1)->GetInt(id))
        GetOutput(0)->Midi(id, message);
}

REGISTER_COMPONENT_CLASS(CInstMidiChannelFilter, CreateComponentOf<CInstMidiChannelFilter>);

// ---- Note ----------------------------------------------------------------------------------

CInstMidiNoteEqual::CInstMidiNoteEqual(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{}

void CInstMidiNoteEqual::L2R_Midi(int id, const CMidiMessage& message, short index)
{
    IMidiEngine* engine = MidiEngineOf(GetEngine());
    // Without a MIDI engine there is nothing to schedule on, so the message is dropped before
    // input 1 is pulled.
    if (engine == nullptr || (index != 0 && index != kTimedMidiIndex) || GetInput(1)->GetInt(id) != message.m_data1)
        return;
    auto event = std::make_unique<CTimedEventMIDI>(nullptr, GetEngine()->GetEngineTime());
    event->m_connector = GetOutput(0);
    event->m_message = message;
    // Connector and message must be set before this call, because the move gives up ownership and
    // leaves event empty.
    engine->ScheduleEvent(std::move(event));
}

REGISTER_COMPONENT_CLASS(CInstMidiNoteEqual, CreateComponentOf<CInstMidiNoteEqual>);

// ---- Buffer ----------------------------------------------------------------------------------

CInstMidiBuffer::CInstMidiBuffer(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{}

void CInstMidiBuffer::L2R_Midi(int /*id*/, const CMidiMessage& message, short index)
{
    if (index != 0 && index != kTimedMidiIndex)
        return;
    CMidiMessage kept;
    kept.m_status = message.m_status;
    kept.m_channel = message.m_channel;
    kept.m_data1 = message.m_data1;
    kept.m_data2 = message.m_data2;
    m_messages.push_back(kept);
}

void CInstMidiBuffer::L2R_TriggerId(int /*id*/, short index)
{
    if (index == 1) {
        // The list is taken out before sending: if output 0 leads back here, L2R_Midi appends to
        // m_messages, which would invalidate a loop running over it. Such messages wait for the
        // next flush.
        const std::vector<CMidiMessage> messages = std::move(m_messages);
        m_messages.clear();
        for (const CMidiMessage& message : messages)
            GetOutput(0)->Midi(NewTriggerId(), message);
        // This fires after the last message, and also when the buffer was empty.
        GetOutput(1)->Trigger(NewTriggerId());
    } else if (index == 2) {
        m_messages.clear();
    }
}

REGISTER_COMPONENT_CLASS(CInstMidiBuffer, CreateComponentOf<CInstMidiBuffer>);
