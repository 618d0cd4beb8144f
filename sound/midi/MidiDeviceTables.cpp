#include "sound/midi/MidiDeviceTables.h"

#include "engine/Synth.h"
#include "engine/SynthMidiDevices.h"
#include "model/Inst.h"

CSynthMidiDevices* MidiDevicesOf(CInst& component)
{
    CSynth* synth = SynthOf(component.GetEngine());
    return synth ? &synth->GetMidiDevices() : nullptr;
}

int CMidiInputTable::Count(CSynthMidiDevices& devices)
{
    return devices.GetMidiInputCount();
}
bool CMidiInputTable::IsFree(CSynthMidiDevices& devices, int index)
{
    return devices.IsMidiInputFree(index);
}
bool CMidiInputTable::Attach(CSynthMidiDevices& devices, int index, Listener* owner)
{
    return devices.AttachMidiInput(index, owner);
}
bool CMidiInputTable::Detach(CSynthMidiDevices& devices, int index, Listener* owner)
{
    return devices.DetachMidiInput(index, owner);
}
void CMidiInputTable::DetachOwner(CSynthMidiDevices& devices, Listener* owner)
{
    devices.DetachMidiInputOwner(owner);
}
void CMidiInputTable::GetNames(CSynthMidiDevices& devices, StringArray& names)
{
    devices.GetMidiInputNames(names);
}

int CMidiOutputTable::Count(CSynthMidiDevices& devices)
{
    return devices.GetMidiOutputCount();
}
bool CMidiOutputTable::IsFree(CSynthMidiDevices& devices, int index)
{
    return devices.IsMidiOutputFree(index);
}
bool CMidiOutputTable::Attach(CSynthMidiDevices& devices, int index, Listener* owner)
{
    return devices.AttachMidiOutput(index, owner);
}
bool CMidiOutputTable::Detach(CSynthMidiDevices& devices, int index, Listener* owner)
{
    return devices.DetachMidiOutput(index, owner);
}
void CMidiOutputTable::DetachOwner(CSynthMidiDevices& devices, Listener* owner)
{
    devices.DetachMidiOutputOwner(owner);
}
void CMidiOutputTable::GetNames(CSynthMidiDevices& devices, StringArray& names)
{
    devices.GetMidiOutputNames(names);
}

template <class Table>
int TMidiTableClient<Table>::TableSize()
{
    CSynthMidiDevices* devices = MidiDevicesOf(m_component);
    return devices ? Table::Count(*devices) : 0;
}

template <class Table>
bool TMidiTableClient<Table>::IsEntryFree(int index)
{
    CSynthMidiDevices* devices = MidiDevicesOf(m_component);
    return devices && Table::IsFree(*devices, index);
}

template <class Table>
bool TMidiTableClient<Table>::AttachEntry(int index)
{
    CSynthMidiDevices* devices = MidiDevicesOf(m_component);
    return devices && Table::Attach(*devices, index, this);
}

template <class Table>
bool TMidiTableClient<Table>::DetachEntry(int index)
{
    CSynthMidiDevices* devices = MidiDevicesOf(m_component);
    return devices && Table::Detach(*devices, index, this);
}

template <class Table>
void TMidiTableClient<Table>::DetachAllEntries()
{
    if (CSynthMidiDevices* devices = MidiDevicesOf(m_component))
        Table::DetachOwner(*devices, this);
}

template <class Table>
void TMidiTableClient<Table>::GetEntryNames(StringArray& names)
{
    if (CSynthMidiDevices* devices = MidiDevicesOf(m_component))
        Table::GetNames(*devices, names);
}

template class TMidiTableClient<CMidiInputTable>;
template class TMidiTableClient<CMidiOutputTable>;
