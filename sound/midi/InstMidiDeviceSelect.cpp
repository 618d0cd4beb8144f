/*
 * Holds one MIDI device picked by an index and moves messages between it and the component's pins.
 * Initialise and triggers at the index input lead through ReadIndex to Choose, which releases the
 * old device, tries to attach the new one and reports the result on the outputs. Lost handles a
 * device the engine takes back. m_index is the shared state: it is set before an output fires, so
 * a reader answering the trigger sees the new value.
 */
#include "sound/midi/InstMidiDeviceSelect.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "platform/Archive.h"
#include "sound/midi/InstMidiDeviceSelectors.h"

namespace {

constexpr WORD kFirstSkippedVersion = 13;
constexpr WORD kLastSkippedVersion = 146;
constexpr int kSkippedValues = 3;

} // namespace

// ---- Shared ---------------------------------------------------------------------------------

CInstMidiDeviceSelect::CInstMidiDeviceSelect(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y,
                                             short indexInput, short indexOutput)
    : CInst(typeId, engine, parent, x, y), m_indexInput(indexInput), m_indexOutput(indexOutput)
{}

void CInstMidiDeviceSelect::LoadData(CArchive& ar, WORD version)
{
    // Both bounds are included: versions 12 and 147 read nothing, 13 and 146 read three 32-bit
    // values, which must be consumed to keep the archive at the right position for what follows.
    if (version < kFirstSkippedVersion || version > kLastSkippedVersion)
        return;
    for (int i = 0; i < kSkippedValues; ++i) {
        int32_t skipped;
        ar >> skipped;
    }
}

void CInstMidiDeviceSelect::Fire(short output)
{
    if (CConnectorOut* connector = GetOutput(output))
        connector->Trigger(NewTriggerId());
}

void CInstMidiDeviceSelect::Choose(int n)
{
    // Releasing first lets the same index be chosen again, since the entry is free by the time
    // Attach asks for it. If Attach then refuses, the earlier device is not taken back.
    DetachAll();
    // An index outside the table means no device and is not a failure. With two entries, 5 gives
    // -1 and fires the index output only, while a refused 1 also fires the failure output.
    if (n < 0 || n >= TableSize()) {
        m_index = -1;
        Fire(m_indexOutput);
    } else if (Attach(n)) {
        m_index = n;
        Fire(m_indexOutput);
    } else {
        m_index = -1;
        Fire(m_indexOutput);
        Fire(static_cast<short>(m_indexOutput + 1));
    }
}

void CInstMidiDeviceSelect::Lost(int n)
{
    // A false result from Detach leaves the index and the outputs as they are.
    if (!Detach(n))
        return;
    m_index = -1;
    Fire(m_indexOutput);
    Fire(static_cast<short>(m_indexOutput + 1));
}

int CInstMidiDeviceSelect::ReadIndex()
{
    CConnectorIn* input = GetInput(m_indexInput);
    // Without a link the answer is -1, since 0 would name the first entry of the table.
    if (!input || input->GetLinkCount() == 0)
        return -1;
    return input->GetInt(NewTriggerId());
}

void CInstMidiDeviceSelect::Initialise()
{
    CInst::Initialise();
    if (GetEngine())
        Choose(ReadIndex());
}

void CInstMidiDeviceSelect::OnInserted()
{
    CInst::OnInserted();
    Choose(m_index);
    RegisterListener();
}

void CInstMidiDeviceSelect::OnRemoved()
{
    UnregisterListener();
    // m_index is not reset here, so OnInserted can ask for the same device when the component is
    // put back.
    DetachAll();
    CInst::OnRemoved();
}

void CInstMidiDeviceSelect::L2R_TriggerId(int /*id*/, short index)
{
    if (index == m_indexInput)
        Choose(ReadIndex());
}

int CInstMidiDeviceSelect::R2L_GetInt(int /*id*/, short index)
{
    return index == m_indexOutput ? m_index : 0;
}

// ---- Either table --------------------------------------------------------------------------

template <class Table>
TMidiDeviceSelect<Table>::TMidiDeviceSelect(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y,
                                            short indexInput, short indexOutput)
    : CInstMidiDeviceSelect(typeId, engine, parent, x, y, indexInput, indexOutput), TMidiTableClient<Table>(engine,
                                                                                                            *this)
{
    Choose(-1);
    this->Register();
}

template <class Table>
TMidiDeviceSelect<Table>::~TMidiDeviceSelect()
{
    this->Unregister();
    // Gives back the output component's device; the input component has already done so in its own
    // destructor.
    this->DetachAllEntries();
}

template class TMidiDeviceSelect<CMidiInputTable>;
template class TMidiDeviceSelect<CMidiOutputTable>;

void CInstMidiInSelect::OnMidiInput(const CMidiMessage& message)
{
    QueueMidiForOutput(*this, message);
}

void CInstMidiOutSelect::L2R_Midi(int /*id*/, const CMidiMessage& message, short /*index*/)
{
    IMidiDeviceTables* devices = MidiDevicesOf(*this);
    // With no device held, the message is dropped.
    if (devices && m_index >= 0)
        devices->SendToMidiOutput(m_index, message);
}

REGISTER_COMPONENT_CLASS(CInstMidiInSelect, CreateComponentOf<CInstMidiInSelect>);
REGISTER_COMPONENT_CLASS(CInstMidiOutSelect, CreateComponentOf<CInstMidiOutSelect>);
