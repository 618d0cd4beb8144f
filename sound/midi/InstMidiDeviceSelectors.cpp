/*
 * Keeps the marks of an option list in step with the MIDI devices the component holds, and passes
 * messages between those devices and its pins. Selecting attaches the device before the option is
 * marked, and deselecting removes the mark before the device is detached. Incoming messages become
 * timed events in the engine's queue, and outgoing ones go to the marked entries. Option positions
 * serve as table indexes throughout, so the list must keep the table's order.
 */
#include "sound/midi/InstMidiDeviceSelectors.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorOut.h"
#include "model/ModelEngine.h"
#include "model/TimedEventMIDI.h"
#include "sound/midi/MidiEngine.h"

#include <memory>

void QueueMidiForOutput(CInst& component, const CMidiMessage& message)
{
    IMidiEngine* engine = MidiEngineOf(component.GetEngine());
    if (engine == nullptr || component.GetOutput(0) == nullptr)
        return;
    // The event takes the engine's time at this call, not at delivery, and its ownership passes to
    // the engine below.
    auto event = std::make_unique<CTimedEventMIDI>(nullptr, component.GetEngine()->GetEngineTime());
    event->m_connector = component.GetOutput(0);
    event->m_message = message;
    engine->ScheduleEvent(std::move(event));
}

// ---- Shared ---------------------------------------------------------------------------------

CInstMidiDeviceSelector::CInstMidiDeviceSelector(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstOptionSelector(typeId, engine, parent, x, y)
{
    m_singleSelect = 0;
}

bool CInstMidiDeviceSelector::IsOptionDisabled(int index)
{
    // With three options, 0 to 2 pass and -1 or 3 do not. A device held elsewhere does not count
    // as disabled; SelectOption turns it down through IsFree.
    return index < 0 || index >= static_cast<int>(m_options.size());
}

void CInstMidiDeviceSelector::SelectOption(int index, int /*byUser*/)
{
    if (IsOptionDisabled(index) || IsSelected(index) || !IsFree(index))
        return;
    // The mark follows only a successful Attach, so a refused device leaves the list unchanged.
    if (Attach(index))
        CInstOptionSelector::SelectOption(index, 0);
}

void CInstMidiDeviceSelector::DeselectOption(int index)
{
    // Stops an option without a mark from detaching anything. As the mark goes before Detach, a
    // repeated call for the same option also ends here.
    if (!IsSelected(index))
        return;
    CInstOptionSelector::DeselectOption(index);
    Detach(index);
}

void CInstMidiDeviceSelector::OnInserted()
{
    CInstOptionSelector::OnInserted();
    for (int i = 0; i < static_cast<int>(m_options.size()); ++i) {
        if (!IsSelected(i))
            continue;
        // SelectOption ignores an option that is already marked, so without this step a loaded
        // mark would never lead to Attach. If the engine then refuses the device, the option stays
        // unmarked.
        DeselectOption(i);
        SelectOption(i, 0);
    }
    RegisterListener();
}

void CInstMidiDeviceSelector::OnRemoved()
{
    UnregisterListener();
    DetachAll();
    CInstOptionSelector::OnRemoved();
}

// ---- Either table --------------------------------------------------------------------------

template <class Table>
TMidiDeviceSelector<Table>::TMidiDeviceSelector(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstMidiDeviceSelector(typeId, engine, parent, x, y), TMidiTableClient<Table>(engine, *this)
{
    StringArray names;
    this->GetEntryNames(names);
    // The names are copied once, at construction, in table order, which makes option i stand for
    // entry i.
    m_options.assign(names.begin(), names.end());
    this->Register();
}

template <class Table>
TMidiDeviceSelector<Table>::~TMidiDeviceSelector()
{
    // Unregistering and giving the entries back must happen here, while the TMidiTableClient base
    // still exists.
    this->Unregister();
    this->DetachAllEntries();
}

template class TMidiDeviceSelector<CMidiInputTable>;
template class TMidiDeviceSelector<CMidiOutputTable>;

void CInstMidiInputSelector::OnMidiInput(const CMidiMessage& message)
{
    QueueMidiForOutput(*this, message);
}

CInstMidiOutputSelector::CInstMidiOutputSelector(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : TMidiDeviceSelector(typeId, engine, parent, x, y)
{
    // Rows start clear of the input pin.
    m_optionsLeft = 0;
}

void CInstMidiOutputSelector::L2R_Midi(int /*id*/, const CMidiMessage& message, short /*index*/)
{
    IMidiDeviceTables* devices = MidiDevicesOf(*this);
    if (!devices)
        return;
    // The marks are read afresh for each message, so a device deselected earlier gets nothing
    // more.
    for (int i = 0; i < static_cast<int>(m_options.size()); ++i)
        if (IsSelected(i))
            devices->SendToMidiOutput(i, message);
}

REGISTER_COMPONENT_CLASS(CInstMidiInputSelector, CreateComponentOf<CInstMidiInputSelector>);
REGISTER_COMPONENT_CLASS(CInstMidiOutputSelector, CreateComponentOf<CInstMidiOutputSelector>);
