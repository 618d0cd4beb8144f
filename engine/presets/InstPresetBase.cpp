/*
 * Gives the preset components their shared plumbing: reading typed inputs, firing outputs, sending
 * automation requests through input 0 and loading the order value. A missing input, output or
 * engine is met with a neutral result, so derived classes can call these helpers without checks of
 * their own. The scope object at the end marks a host change while it runs through the schematic.
 */
#include "engine/presets/InstPresetBase.h"

#include "engine/Synth.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "platform/Archive.h"

namespace {

constexpr WORD kFloatOrderVersion = 147;

} // namespace

CInstPresetBase::CInstPresetBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{}

void CInstPresetBase::L2R_GetPresetInsts(InstList& presets, short /*index*/)
{
    if (IsInPreset())
        presets.push_back(this);
}

void CInstPresetBase::L2R_SetLock(bool lock, short /*index*/)
{
    m_lock = lock;
}

bool CInstPresetBase::ReadFlagInput(int index, int id)
{
    CConnectorIn* input = GetInput(index);
    return !input || !input->HasLinks() || input->GetBoolean(id);
}

bool CInstPresetBase::ReadBooleanInput(int index, int id)
{
    CConnectorIn* input = GetInput(index);
    return input && input->GetBoolean(id);
}

int CInstPresetBase::ReadIntInput(int index, int id)
{
    CConnectorIn* input = GetInput(index);
    return input ? input->GetInt(id) : 0;
}

float CInstPresetBase::ReadFloatInput(int index, int id)
{
    CConnectorIn* input = GetInput(index);
    return input ? input->GetFloat(id) : 0.0f;
}

CString CInstPresetBase::ReadStringInput(int index, int id)
{
    CConnectorIn* input = GetInput(index);
    return input ? input->GetString(id) : CString();
}

bool CInstPresetBase::MayNotify()
{
    CSynth* synth = GetSynth();
    return synth && synth->GetBracketsWithoutRebuild() == 0;
}

void CInstPresetBase::TriggerOutput(int index, int id)
{
    if (CConnectorOut* output = GetOutput(index))
        output->Trigger(id);
}

int CInstPresetBase::HostIndexOfSlot(int slot)
{
    if (m_firstHostIndex < 0)
        return -1;
    // A slot outside the range falls back to the first: with a first host index of 10 and four
    // slots, slot 2 gives 12 and slot 7 gives 10.
    if (slot < 0 || slot >= GetParameterSlotCount())
        slot = 0;
    return m_firstHostIndex + slot;
}

void CInstPresetBase::SendAutomation(int hostIndex, float value)
{
    if (CConnectorIn* input = GetInput(0))
        input->PresetFloatAutomation(hostIndex, value);
}

void CInstPresetBase::SendAutomationRecording(int hostIndex, bool editing)
{
    if (CConnectorIn* input = GetInput(0))
        input->PresetFloatAutomationRecording(hostIndex, editing);
}

void CInstPresetBase::RefreshPresetManagers()
{
    if (CSynth* synth = GetSynth())
        synth->RefreshPresetManagers();
}

void CInstPresetBase::LoadOrder(CArchive& ar, WORD version, WORD intOrderVersion)
{
    // The branches must match what each file version holds, or the fields after the order are read
    // from the wrong place. A version below both bounds has no order in the record: nothing is
    // read and m_order keeps its value.
    if (version >= kFloatOrderVersion) {
        ar >> m_order;
    } else if (version >= intOrderVersion) {
        int order = 0;
        ar >> order;
        m_order = static_cast<float>(order);
    }
}

// The exchange sets the flag and fetches its former value in one step. Putting that value back,
// rather than clearing the flag, lets an inner scope end without cancelling the marks of an outer
// one.
CHostChangeMarks::CHostChangeMarks(bool& guard) : m_guard(guard), m_savedDeferRedraws(DeferRedrawsFlag.exchange(1)) {}

CHostChangeMarks::~CHostChangeMarks()
{
    DeferRedrawsFlag = m_savedDeferRedraws;
}
