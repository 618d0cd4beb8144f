#include "sound/midi/InstMidiDeviceSelect.h"

#include "engine/Synth.h"
#include "engine/SynthMidiDevices.h"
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
    DetachAll();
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
    if (!Detach(n))
        return;
    m_index = -1;
    Fire(m_indexOutput);
    Fire(static_cast<short>(m_indexOutput + 1));
}

int CInstMidiDeviceSelect::ReadIndex()
{
    CConnectorIn* input = GetInput(m_indexInput);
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

// ---- Input ------------------------------------------------------------------------------------

CInstMidiInSelect::CInstMidiInSelect(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstMidiDeviceSelect(typeId, engine, parent, x, y, 0, 1), IMidiInputListener(engine)
{
    Choose(-1);
    Register();
}

CInstMidiInSelect::~CInstMidiInSelect()
{
    Unregister();
    CInstMidiInSelect::DetachAll();
}

void CInstMidiInSelect::OnMidiInput(const CMidiMessage& message)
{
    QueueMidiForOutput(*this, message);
}

int CInstMidiInSelect::TableSize()
{
    CSynthMidiDevices* devices = MidiDevicesOf(*this);
    return devices ? devices->GetMidiInputCount() : 0;
}

bool CInstMidiInSelect::Attach(int index)
{
    CSynthMidiDevices* devices = MidiDevicesOf(*this);
    return devices && devices->AttachMidiInput(index, this);
}

bool CInstMidiInSelect::Detach(int index)
{
    CSynthMidiDevices* devices = MidiDevicesOf(*this);
    return devices && devices->DetachMidiInput(index, this);
}

void CInstMidiInSelect::DetachAll()
{
    if (CSynthMidiDevices* devices = MidiDevicesOf(*this))
        devices->DetachMidiInputOwner(this);
}

// ---- Output -----------------------------------------------------------------------------------

CInstMidiOutSelect::CInstMidiOutSelect(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstMidiDeviceSelect(typeId, engine, parent, x, y, 1, 0), IMidiOutputListener(engine)
{
    Choose(-1);
    Register();
}

CInstMidiOutSelect::~CInstMidiOutSelect()
{
    Unregister();
    CInstMidiOutSelect::DetachAll();
}

void CInstMidiOutSelect::L2R_Midi(int /*id*/, const CMidiMessage& message, short /*index*/)
{
    CSynthMidiDevices* devices = MidiDevicesOf(*this);
    if (devices && m_index >= 0)
        devices->SendToMidiOutput(m_index, message);
}

int CInstMidiOutSelect::TableSize()
{
    CSynthMidiDevices* devices = MidiDevicesOf(*this);
    return devices ? devices->GetMidiOutputCount() : 0;
}

bool CInstMidiOutSelect::Attach(int index)
{
    CSynthMidiDevices* devices = MidiDevicesOf(*this);
    return devices && devices->AttachMidiOutput(index, this);
}

bool CInstMidiOutSelect::Detach(int index)
{
    CSynthMidiDevices* devices = MidiDevicesOf(*this);
    return devices && devices->DetachMidiOutput(index, this);
}

void CInstMidiOutSelect::DetachAll()
{
    if (CSynthMidiDevices* devices = MidiDevicesOf(*this))
        devices->DetachMidiOutputOwner(this);
}

REGISTER_COMPONENT_CLASS(CInstMidiInSelect, CreateComponentOf<CInstMidiInSelect>);
REGISTER_COMPONENT_CLASS(CInstMidiOutSelect, CreateComponentOf<CInstMidiOutSelect>);
