/*
 * Forwards table operations of a device component to the MIDI device tables of its engine.
 * TMidiTableClient looks up the engine's tables on each call rather than keeping a pointer, then
 * lets its Table parameter choose between the input and the output functions. The client passes
 * itself as the owner, so the entries it takes are known by its listener address.
 */
#include "sound/midi/MidiDeviceTables.h"

#include "model/Inst.h"
#include "sound/midi/MidiEngine.h"

// Null when the component has no MIDI engine; the client methods below turn that into 0, false or
// no action.
IMidiDeviceTables* MidiDevicesOf(CInst& component)
{
    IMidiEngine* engine = MidiEngineOf(component.GetEngine());
    return engine ? &engine->GetMidiDeviceTables() : nullptr;
}

int CMidiInputTable::Count(IMidiDeviceTables& devices)
{
    return devices.GetMidiInputCount();
}
bool CMidiInputTable::IsFree(IMidiDeviceTables& devices, int index)
{
    return devices.IsMidiInputFree(index);
}
bool CMidiInputTable::Attach(IMidiDeviceTables& devices, int index, Listener* owner)
{
    return devices.AttachMidiInput(index, owner);
}
bool CMidiInputTable::Detach(IMidiDeviceTables& devices, int index, Listener* owner)
{
    return devices.DetachMidiInput(index, owner);
}
// Drops the result that tells whether the owner held an entry; callers here do not need it.
void CMidiInputTable::DetachOwner(IMidiDeviceTables& devices, Listener* owner)
{
    devices.DetachMidiInputOwner(owner);
}
void CMidiInputTable::GetNames(IMidiDeviceTables& devices, StringArray& names)
{
    devices.GetMidiInputNames(names);
}

// Must keep the same function names and parameters as CMidiInputTable, because the template calls
// either one by those names.
int CMidiOutputTable::Count(IMidiDeviceTables& devices)
{
    return devices.GetMidiOutputCount();
}
bool CMidiOutputTable::IsFree(IMidiDeviceTables& devices, int index)
{
    return devices.IsMidiOutputFree(index);
}
bool CMidiOutputTable::Attach(IMidiDeviceTables& devices, int index, Listener* owner)
{
    return devices.AttachMidiOutput(index, owner);
}
bool CMidiOutputTable::Detach(IMidiDeviceTables& devices, int index, Listener* owner)
{
    return devices.DetachMidiOutput(index, owner);
}
void CMidiOutputTable::DetachOwner(IMidiDeviceTables& devices, Listener* owner)
{
    devices.DetachMidiOutputOwner(owner);
}
void CMidiOutputTable::GetNames(IMidiDeviceTables& devices, StringArray& names)
{
    devices.GetMidiOutputNames(names);
}

template <class Table>
int TMidiTableClient<Table>::TableSize()
{
    IMidiDeviceTables* devices = MidiDevicesOf(m_component);
    return devices ? Table::Count(*devices) : 0;
}

template <class Table>
bool TMidiTableClient<Table>::IsEntryFree(int index)
{
    IMidiDeviceTables* devices = MidiDevicesOf(m_component);
    return devices && Table::IsFree(*devices, index);
}

// False covers both a missing engine and an entry that could not be taken.
template <class Table>
bool TMidiTableClient<Table>::AttachEntry(int index)
{
    IMidiDeviceTables* devices = MidiDevicesOf(m_component);
    return devices && Table::Attach(*devices, index, this);
}

template <class Table>
bool TMidiTableClient<Table>::DetachEntry(int index)
{
    IMidiDeviceTables* devices = MidiDevicesOf(m_component);
    return devices && Table::Detach(*devices, index, this);
}

template <class Table>
void TMidiTableClient<Table>::DetachAllEntries()
{
    if (IMidiDeviceTables* devices = MidiDevicesOf(m_component))
        Table::DetachOwner(*devices, this);
}

// Without an engine the array is left untouched, not emptied.
template <class Table>
void TMidiTableClient<Table>::GetEntryNames(StringArray& names)
{
    if (IMidiDeviceTables* devices = MidiDevicesOf(m_component))
        Table::GetNames(*devices, names);
}

// The member bodies are in this source file and the header declares these two instances extern, so
// a further table type would need its own line here and in the header.
template class TMidiTableClient<CMidiInputTable>;
template class TMidiTableClient<CMidiOutputTable>;
