/*
 * Turns MIDI messages into stream values. The base class owns four float lanes and binds their
 * address into a small piece of code that copies them to the output; the derived classes filter
 * the messages they are sent, scale the data and call SetValue. The controller class also reads
 * its scaling from its inputs, first in Initialise and then on triggers. The lanes are shared
 * between message delivery and the running code, so they are written and read atomically, and the
 * code has to stop before they go.
 */
#include "sound/streams/InstStreamMidiValues.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/MidiMessage.h"
#include "sound/streams/StreamComponentSupport.h"

#include <atomic>
#include <cstdint>

// movaps needs a 16-byte aligned address, hence the alignas on m_values.
const char* const CInstStreamMidiValue::kTemplateText = "__const p_address;movaps xmm0,[p_address];movaps out0,xmm0;";

CInstStreamMidiValue::CInstStreamMidiValue(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y,
                                           const char* key)
    : CInstStreamBase(typeId, engine, parent, x, y)
{
    TakeCodeTemplate(*this, key, [] { return CString(kTemplateText); });
    // The code keeps this address as a 32-bit value, so the component must stay where it was
    // built. Without a template there is nothing to bind, though the lanes still work.
    if (m_code)
        m_code->BindSymbol("p_address", static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(m_values)), 0);
}

CInstStreamMidiValue::~CInstStreamMidiValue()
{
    // Has to happen in this destructor: by the time the base destructor runs, m_values no longer
    // exists.
    StopLinkedRoutines();
}

void CInstStreamMidiValue::SetValue(float value)
{
    // The code may read the lanes meanwhile, on the audio thread.
    for (float& lane : m_values)
        std::atomic_ref<float>(lane).store(value, std::memory_order_relaxed);
}

float CInstStreamMidiValue::GetValue(int lane) const
{
    // The mask wraps the index, so lane 5 reads lane 1. The const_cast is only there because
    // atomic_ref takes a non-const float; nothing is written.
    return std::atomic_ref<float>(const_cast<float&>(m_values[lane & 3])).load(std::memory_order_relaxed);
}

// ---- Channel pressure and pitch bend ---------------------------------------------------------

CInstStreamMidiAftertouch::CInstStreamMidiAftertouch(short typeId, IModelEngine* engine, CInstCustom* parent, int x,
                                                     int y)
    : CInstStreamMidiValue(typeId, engine, parent, x, y, "CInstStreamMidiAftertouch")
{}

void CInstStreamMidiAftertouch::L2R_Midi(int /*id*/, const CMidiMessage& message, short /*index*/)
{
    // The status is compared whole, so one with channel bits still in it, such as 0xD3, would not
    // match.
    if (message.m_status == 0xD0 && !message.HasSysEx())
        SetValue(static_cast<float>(message.m_data1) / 127.0f);
}

CInstStreamMidiPitchBend::CInstStreamMidiPitchBend(short typeId, IModelEngine* engine, CInstCustom* parent, int x,
                                                   int y)
    : CInstStreamMidiValue(typeId, engine, parent, x, y, "CInstStreamMidiPitchBend")
{}

void CInstStreamMidiPitchBend::L2R_Midi(int /*id*/, const CMidiMessage& message, short /*index*/)
{
    // Data 2 holds the upper seven bits: the centre, 64 and 0, gives 8192 / 8192 - 1 = 0.
    if (message.m_status == 0xE0 && !message.HasSysEx())
        SetValue(static_cast<float>(message.m_data2 * 128 + message.m_data1) * (1.0f / 8192.0f) - 1.0f);
}

// ---- Controller ------------------------------------------------------------------------------

CInstStreamMidiCC::CInstStreamMidiCC(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamMidiValue(typeId, engine, parent, x, y, "CInstStreamMidiCC")
{
    // The inputs are read in Initialise, not here.
    QueueForInit();
}

int CInstStreamMidiCC::ReadInt(int index, int id, int unlinked)
{
    CConnectorIn* input = GetInput(index);
    return input && input->HasLinks() ? input->GetInt(id) : unlinked;
}

float CInstStreamMidiCC::ReadFloat(int index, int id, float unlinked)
{
    CConnectorIn* input = GetInput(index);
    return input && input->HasLinks() ? input->GetFloat(id) : unlinked;
}

void CInstStreamMidiCC::Initialise()
{
    CInstStreamMidiValue::Initialise();
    // One id for the four reads makes them part of the same wave.
    const int id = NewTriggerId();
    m_controller = ReadInt(1, id, 0);
    m_low = ReadFloat(2, id, 0.0f);
    m_high = ReadFloat(3, id, 1.0f);
    m_initial = ReadFloat(4, id, 0.0f);
    // m_noDataYet and m_lastData are not reset, so initialising again rescales the last value
    // received rather than going back to the initial one.
    UpdateValue();
}

// Nothing is clamped or ordered: with low 1 and high 0 the range runs backwards, and data 127
// gives 0.
void CInstStreamMidiCC::UpdateValue()
{
    SetValue(m_noDataYet ? m_initial : (m_high - m_low) * (m_lastData / 127.0f) + m_low);
}

void CInstStreamMidiCC::L2R_Midi(int /*id*/, const CMidiMessage& message, short /*index*/)
{
    if (message.m_status != 0xB0 || message.HasSysEx() || message.m_data1 != m_controller)
        return;
    m_noDataYet = false;
    m_lastData = static_cast<float>(message.m_data2);
    UpdateValue();
}

void CInstStreamMidiCC::L2R_TriggerId(int id, short index)
{
    switch (index) {
    // Returns without UpdateValue: the last data came from the previous controller, and the output
    // holds until the new one sends a message.
    case 1: m_controller = ReadInt(1, id, 0); return;
    case 2: m_low = ReadFloat(2, id, 0.0f); break;
    case 3: m_high = ReadFloat(3, id, 1.0f); break;
    case 4: m_initial = ReadFloat(4, id, 0.0f); break;
    default: return;
    }
    // New limits act at once on the last data: with low 0 and data 127, raising high from 1 to 2
    // moves the output to 2 without a new message.
    UpdateValue();
}

REGISTER_COMPONENT_CLASS(CInstStreamMidiAftertouch, CreateComponentOf<CInstStreamMidiAftertouch>);
REGISTER_COMPONENT_CLASS(CInstStreamMidiPitchBend, CreateComponentOf<CInstStreamMidiPitchBend>);
REGISTER_COMPONENT_CLASS(CInstStreamMidiCC, CreateComponentOf<CInstStreamMidiCC>);
