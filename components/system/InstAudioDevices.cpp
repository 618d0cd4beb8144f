/*
 * Lists audio devices, applies a choice made by number and reports it back. The components
 * register for device news through a shared base; in the listing ones, news refreshes the
 * process-wide lists first and then fires the outputs, and consumers pull counts and names in
 * return. A choice travels the other way: a trigger pulls the index and toggles an option on the
 * engine's own selector, which holds the selection, so nothing about the choice is stored here.
 */
#include "components/system/InstAudioDevices.h"

#include "components/data/memory/MemPins.h"
#include "components/system/AudioDeviceLists.h"
#include "engine/Synth.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/RunMode.h"
#include "sound/devices/AsioHost.h"
#include "sound/devices/InstOptionSelector.h"
#include "sound/devices/InstStreamAsio.h"
#include "sound/devices/InstStreamDirectSound.h"

namespace {

// A selector that exists and has a chosen option loses it.
void ClearChoice(CInstOptionSelector* selector)
{
    // ToggleOption both sets and clears, so the index passed must be the chosen one; a missing
    // selector or one with nothing chosen is left alone.
    if (selector && selector->GetSelectedIndex() >= 0)
        selector->ToggleOption(selector->GetSelectedIndex());
}

} // namespace

// ---- Base ---------------------------------------------------------------------------------

CInstAudioDeviceBase::CInstAudioDeviceBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y), IAudioDeviceListener(engine)
{
    Register();
}

CInstAudioDeviceBase::~CInstAudioDeviceBase()
{
    // This may follow an OnRemoved that has already unregistered, so Unregister has to bear a
    // second call.
    Unregister();
}

void CInstAudioDeviceBase::DetachLinks()
{
    CInst::DetachLinks();
    OnRemoved();
}

void CInstAudioDeviceBase::AttachLinks()
{
    CInst::AttachLinks();
    OnInserted();
}

void CInstAudioDeviceBase::OnRemoved()
{
    Unregister();
}

void CInstAudioDeviceBase::OnInserted()
{
    Register();
}

CSynth* CInstAudioDeviceBase::Synth()
{
    return SynthOf(GetEngine());
}

void CInstAudioDeviceBase::FireOutputs(int count)
{
    const int id = NewTriggerId();
    for (int index = 0; index < count; ++index)
        if (CConnectorOut* output = GetOutput(index))
            output->Trigger(id);
}

void CInstAudioDeviceBase::RedrawAfterChoice()
{
    // Synth() is used unchecked: both callers have returned before this when there is no engine.
    if (GetRunMode() != 1)
        Synth()->InvalidateView();
}

// ---- The combined list ----------------------------------------------------------------------

CInstAudioDevices::CInstAudioDevices(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstAudioDeviceBase(typeId, engine, parent, x, y)
{
    if (CSynth* synth = Synth(); synth && GetAudioDeviceLists().combined.empty())
        RefreshCombinedDeviceList(*synth);
    QueueForInit();
}

void CInstAudioDevices::OnAudioDevicesChanged()
{
    // The refresh comes before the triggers, because consumers pull when the outputs fire and the
    // array pull does not refresh by itself.
    if (CSynth* synth = Synth())
        RefreshCombinedDeviceList(*synth);
    FireOutputs(2);
}

int CInstAudioDevices::R2L_GetInt(int /*id*/, short /*index*/)
{
    if (CSynth* synth = Synth())
        RefreshCombinedDeviceList(*synth);
    return static_cast<int>(GetAudioDeviceLists().combined.size());
}

StringArray* CInstAudioDevices::R2L_GetStringArray(int /*id*/, short index)
{
    if (index != 1)
        return nullptr;
    // The caller gets a pointer into this component, good until the next pull overwrites the copy;
    // later rebuilds of the shared list do not touch it.
    m_list = GetAudioDeviceLists().combined;
    return &m_list;
}

// ---- Channels ---------------------------------------------------------------------------------

CInstAudioInOuts::CInstAudioInOuts(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstAudioDeviceBase(typeId, engine, parent, x, y)
{
    const AudioDeviceLists& lists = GetAudioDeviceLists();
    if (CSynth* synth = Synth(); synth && (lists.inputChannels.empty() || lists.outputChannels.empty()))
        RefreshChannelLists(*synth);
    QueueForInit();
}

void CInstAudioInOuts::OnAudioDriverChanged()
{
    if (CSynth* synth = Synth())
        RefreshChannelLists(*synth);
    FireOutputs(2);
}

StringArray* CInstAudioInOuts::R2L_GetStringArray(int /*id*/, short index)
{
    const AudioDeviceLists& lists = GetAudioDeviceLists();
    // Both outputs share m_list: pulling the output channels replaces the input channels a caller
    // may still point to.
    if (index == 0)
        m_list = lists.inputChannels;
    else if (index == 1)
        m_list = lists.outputChannels;
    else
        return nullptr;
    return &m_list;
}

// ---- Choosing from the combined list ------------------------------------------------------------

CInstAudioSelect::CInstAudioSelect(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstAudioDeviceBase(typeId, engine, parent, x, y)
{
    QueueForInit();
}

void CInstAudioSelect::Initialise()
{
    // After loading, the index is applied only when input 0 is linked; otherwise the engine keeps
    // the choice it has.
    if (CConnectorIn* input = GetInput(0); input && input->HasLinks())
        L2R_TriggerId(NewTriggerId(), 0);
}

int CInstAudioSelect::R2L_GetInt(int /*id*/, short /*index*/)
{
    CSynth* synth = Synth();
    if (!synth)
        return -1;
    // A chosen stream device wins over a driver and needs no offset, as stream devices come first
    // in the combined list.
    if (CInstStreamDirectSoundOut* output = synth->GetDirectSoundOutput(); output && output->GetSelectedIndex() >= 0)
        return output->GetSelectedIndex();
    // The output side is asked only when there is no input component, not when the input has
    // nothing chosen.
    CInstOptionSelector* driver = synth->GetAsioInput();
    if (!driver)
        driver = synth->GetAsioOutput();
    const int chosen = driver ? driver->GetSelectedIndex() : -1;
    // With 3 stream devices, driver option 1 is reported as 1 + 3 = 4; an unchosen driver stays -1
    // rather than becoming 2.
    return chosen >= 0 ? chosen + GetAudioDeviceLists().streamDeviceCount : -1;
}

void CInstAudioSelect::L2R_TriggerId(int id, short /*index*/)
{
    const int index = PullInt(*this, 0, id);
    CSynth* synth = Synth();
    if (!synth)
        return;
    // The count that splits the index must be current, so the list is refreshed before the count
    // is read.
    RefreshCombinedDeviceList(*synth);
    const int streamDevices = GetAudioDeviceLists().streamDeviceCount;
    if (index < 0) {
        ClearChoice(synth->GetAsioInput());
        ClearChoice(synth->GetAsioOutput());
        ClearChoice(synth->GetDirectSoundOutput());
    } else if (index >= streamDevices) {
        // With 3 stream devices, index 4 toggles driver option 1, while index 2 goes to the stream
        // output below. Preferring the input component, as R2L_GetInt does, keeps choosing and
        // reporting on the same selector.
        CInstOptionSelector* driver = synth->GetAsioInput();
        if (!driver)
            driver = synth->GetAsioOutput();
        if (driver)
            driver->ToggleOption(index - streamDevices);
    } else if (CInstStreamDirectSoundOut* output = synth->GetDirectSoundOutput()) {
        output->ToggleOption(index);
    }
    RedrawAfterChoice();
}

// ---- Stream inputs -------------------------------------------------------------------------------

CInstDSInDevices::CInstDSInDevices(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstAudioDeviceBase(typeId, engine, parent, x, y)
{
    if (CSynth* synth = Synth(); synth && GetAudioDeviceLists().streamInputs.empty())
        RefreshStreamInputList(*synth);
    QueueForInit();
}

void CInstDSInDevices::OnAudioDevicesChanged()
{
    if (CSynth* synth = Synth())
        RefreshStreamInputList(*synth);
    Initialise();
}

int CInstDSInDevices::R2L_GetInt(int /*id*/, short /*index*/)
{
    if (CSynth* synth = Synth())
        RefreshStreamInputList(*synth);
    return static_cast<int>(GetAudioDeviceLists().streamInputs.size());
}

StringArray* CInstDSInDevices::R2L_GetStringArray(int /*id*/, short index)
{
    if (index != 1)
        return nullptr;
    m_list = GetAudioDeviceLists().streamInputs;
    return &m_list;
}

CInstDSInSelect::CInstDSInSelect(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstAudioDeviceBase(typeId, engine, parent, x, y)
{
    QueueForInit();
}

void CInstDSInSelect::Initialise()
{
    if (CConnectorIn* input = GetInput(0); input && input->HasLinks())
        L2R_TriggerId(NewTriggerId(), 0);
}

int CInstDSInSelect::R2L_GetInt(int /*id*/, short /*index*/)
{
    CSynth* synth = Synth();
    CInstStreamDirectSoundIn* input = synth ? synth->GetDirectSoundInput() : nullptr;
    return input ? input->GetSelectedIndex() : -1;
}

void CInstDSInSelect::L2R_TriggerId(int id, short /*index*/)
{
    const int index = PullInt(*this, 0, id);
    CSynth* synth = Synth();
    if (!synth)
        return;
    RefreshStreamInputList(*synth);
    CInstStreamDirectSoundIn* input = synth->GetDirectSoundInput();
    // The stream inputs have a list of their own, so the index is the option number without an
    // offset. An index of 0 or more does nothing when there is no input component; a negative one
    // may pass null, which ClearChoice accepts.
    if (index >= 0 && input)
        input->ToggleOption(index);
    else if (index < 0)
        ClearChoice(input);
    RedrawAfterChoice();
}

// ---- Driver panel --------------------------------------------------------------------------------

bool CInstASIOPanel::R2L_GetBoolean(int /*id*/, short /*index*/)
{
    CSynth* synth = Synth();
    return synth && synth->HasAsioSelection();
}

void CInstASIOPanel::L2R_TriggerId(int /*id*/, short /*index*/)
{
    // The selection is tested here too, since a trigger can arrive while no driver is chosen.
    if (CSynth* synth = Synth(); synth && synth->HasAsioSelection())
        AsioShowControlPanel();
}

REGISTER_COMPONENT_CLASS(CInstAudioDevices, CreateComponentOf<CInstAudioDevices>);
REGISTER_COMPONENT_CLASS(CInstAudioInOuts, CreateComponentOf<CInstAudioInOuts>);
REGISTER_COMPONENT_CLASS(CInstAudioSelect, CreateComponentOf<CInstAudioSelect>);
REGISTER_COMPONENT_CLASS(CInstDSInDevices, CreateComponentOf<CInstDSInDevices>);
REGISTER_COMPONENT_CLASS(CInstDSInSelect, CreateComponentOf<CInstDSInSelect>);
REGISTER_COMPONENT_CLASS(CInstASIOPanel, CreateComponentOf<CInstASIOPanel>);
