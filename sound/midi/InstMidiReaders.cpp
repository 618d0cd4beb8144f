/*
 * Readers filter incoming MIDI with ReactsTo, store what they extract and trigger outputs, after
 * which connected components pull the stored value through the R2L methods. ReactsTo is applied
 * twice: in ScheduleMidi, to keep irrelevant messages from being scheduled, and in L2R_Midi, which
 * can also be called directly. Values are stored before the triggers, so a pull made during a
 * trigger gets the new one.
 */
#include "sound/midi/InstMidiReaders.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/MidiMessage.h"
#include "sound/ExternalInput.h"

namespace {

// The low four bits are clear because the channel is a separate field of the message; the readers
// therefore compare m_status as a whole.
constexpr BYTE kControlChange = 0xB0;
constexpr BYTE kChannelPressure = 0xD0;
constexpr BYTE kPitchBend = 0xE0;
constexpr BYTE kSystem = 0xF0;

} // namespace

void CInstMidiReader::ScheduleMidi(const CMidiMessage& message, short index)
{
    if (ReactsTo(message))
        CInst::ScheduleMidi(message, index);
}

// ---- One value --------------------------------------------------------------------------

CInstMidiValueReader::CInstMidiValueReader(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y,
                                           int initial)
    : CInstMidiReader(typeId, engine, parent, x, y), m_value(initial)
{}

void CInstMidiValueReader::L2R_Midi(int /*id*/, const CMidiMessage& message, short /*index*/)
{
    if (!ReactsTo(message))
        return;
    const int value = ValueOf(message);
    // The initial value counts as already read: a first pitch bend of 8192 on a linked input
    // triggers nothing.
    if (value == m_value)
        return;
    m_value = value;
    GetOutput(0)->Trigger(NewTriggerId());
}

int CInstMidiValueReader::R2L_GetInt(int /*id*/, short index)
{
    return index == 0 ? m_value : 0;
}

float CInstMidiValueReader::R2L_GetFloat(int id, short index)
{
    return static_cast<float>(R2L_GetInt(id, index));
}

// ---- Aftertouch ------------------------------------------------------------------------

CInstMidiAftertouch::CInstMidiAftertouch(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstMidiValueReader(typeId, engine, parent, x, y, 0)
{}

bool CInstMidiAftertouch::ReactsTo(const CMidiMessage& message) const
{
    return message.m_status == kChannelPressure;
}

int CInstMidiAftertouch::ValueOf(const CMidiMessage& message) const
{
    return message.m_data1;
}

REGISTER_COMPONENT_CLASS(CInstMidiAftertouch, CreateComponentOf<CInstMidiAftertouch>);

// ---- Pitch bend --------------------------------------------------------------------------

CInstMidiPitchBend::CInstMidiPitchBend(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstMidiValueReader(typeId, engine, parent, x, y, kCentre)
{}

// The value is reset without triggering output 0, so the change shows only at the next pull.
void CInstMidiPitchBend::OnInputLinksChanged(short index)
{
    if (index == 0)
        m_value = GetInput(0)->HasLinks() ? kCentre : 0;
}

bool CInstMidiPitchBend::ReactsTo(const CMidiMessage& message) const
{
    return message.m_status == kPitchBend;
}

int CInstMidiPitchBend::ValueOf(const CMidiMessage& message) const
{
    // The first data byte holds the low seven bits, the second the high seven. Bytes 0 and 64 give
    // 64 << 7 = 8192, the centre; 127 and 127 give 16383.
    return message.m_data1 | message.m_data2 << 7;
}

REGISTER_COMPONENT_CLASS(CInstMidiPitchBend, CreateComponentOf<CInstMidiPitchBend>);

// ---- Controller ------------------------------------------------------------------------------

CInstMidiCC::CInstMidiCC(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstMidiReader(typeId, engine, parent, x, y)
{}

void CInstMidiCC::Initialise()
{
    CInst::Initialise();
    // Without a link the controller number keeps the value it had, 0 in a new component.
    if (GetInput(1)->HasLinks())
        m_controller = GetInput(1)->GetInt(NewTriggerId());
}

void CInstMidiCC::L2R_TriggerId(int id, short index)
{
    // Only the number changes here. Pulls keep giving the last value read until a message of the
    // new controller arrives.
    if (index == 1)
        m_controller = GetInput(1)->GetInt(id);
}

bool CInstMidiCC::ReactsTo(const CMidiMessage& message) const
{
    return message.m_status == kControlChange && message.m_data1 == m_controller;
}

void CInstMidiCC::L2R_Midi(int /*id*/, const CMidiMessage& message, short /*index*/)
{
    if (!ReactsTo(message))
        return;
    // The scope object lives to the end of the method and so covers both triggers.
    CExternalInputScope external;
    // Output 0 fires on a change, output 1 for each matching message. Starting from 0, the values
    // 10, 10, 20 fire output 0 twice and output 1 three times.
    if (message.m_data2 != m_value) {
        m_value = message.m_data2;
        GetOutput(0)->Trigger(NewTriggerId());
    }
    GetOutput(1)->Trigger(NewTriggerId());
}

int CInstMidiCC::R2L_GetInt(int /*id*/, short index)
{
    return index == 0 ? m_value : 0;
}

REGISTER_COMPONENT_CLASS(CInstMidiCC, CreateComponentOf<CInstMidiCC>);

// ---- Message to integers -----------------------------------------------------------------

CInstMidiToInt::CInstMidiToInt(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstMidiReader(typeId, engine, parent, x, y)
{}

bool CInstMidiToInt::ReactsTo(const CMidiMessage& message) const
{
    return message.m_status != 0 && !message.HasSysEx();
}

void CInstMidiToInt::L2R_Midi(int /*id*/, const CMidiMessage& message, short /*index*/)
{
    if (!ReactsTo(message))
        return;
    // In system messages the low four bits of the status byte select the kind of message, not a
    // channel. The whole byte is reported as the status, and the channel as 0.
    const bool system = message.m_status == kSystem;
    m_values[0] = system ? message.GetStatusByte() : message.m_status;
    m_values[1] = system ? 0 : message.m_channel;
    m_values[2] = message.m_data1;
    m_values[3] = message.m_data2;
    // There is one output more than there are values: output 4 fires last, and a pull from it
    // gives 0.
    for (int output = 0; output < 5; ++output)
        GetOutput(output)->Trigger(NewTriggerId());
}

int CInstMidiToInt::R2L_GetInt(int /*id*/, short index)
{
    return index >= 0 && index < 4 ? m_values[index] : 0;
}

float CInstMidiToInt::R2L_GetFloat(int id, short index)
{
    return static_cast<float>(R2L_GetInt(id, index));
}

REGISTER_COMPONENT_CLASS(CInstMidiToInt, CreateComponentOf<CInstMidiToInt>);
