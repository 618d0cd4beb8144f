#pragma once

// The two MIDI device tables of an engine as the device components see
// them: CMidiInputTable and CMidiOutputTable name each table's listener
// and its operations, so that a component is written once for both, and
// TMidiTableClient is a component's listener on one table, asking the
// engine of the component (nothing without one: no entries, nothing free,
// nothing taken).

#include "model/InstTypes.h"
#include "sound/EngineListeners.h"

class CInst;
class CSynthMidiDevices;

// The engine's MIDI device tables of the component's engine, or null.
CSynthMidiDevices* MidiDevicesOf(CInst& component);

struct CMidiInputTable {
    using Listener = IMidiInputListener;
    static int Count(CSynthMidiDevices& devices);
    static bool IsFree(CSynthMidiDevices& devices, int index);
    static bool Attach(CSynthMidiDevices& devices, int index, Listener* owner);
    static bool Detach(CSynthMidiDevices& devices, int index, Listener* owner);
    static void DetachOwner(CSynthMidiDevices& devices, Listener* owner);
    static void GetNames(CSynthMidiDevices& devices, StringArray& names);
};

struct CMidiOutputTable {
    using Listener = IMidiOutputListener;
    static int Count(CSynthMidiDevices& devices);
    static bool IsFree(CSynthMidiDevices& devices, int index);
    static bool Attach(CSynthMidiDevices& devices, int index, Listener* owner);
    static bool Detach(CSynthMidiDevices& devices, int index, Listener* owner);
    static void DetachOwner(CSynthMidiDevices& devices, Listener* owner);
    static void GetNames(CSynthMidiDevices& devices, StringArray& names);
};

template <class Table>
class TMidiTableClient : public Table::Listener {
public:
    TMidiTableClient(IModelEngine* engine, CInst& component) : Table::Listener(engine), m_component(component) {}

    int TableSize();
    bool IsEntryFree(int index);
    // True when the listener holds the entry afterwards.
    bool AttachEntry(int index);
    // True when the listener held the entry.
    bool DetachEntry(int index);
    void DetachAllEntries();
    void GetEntryNames(StringArray& names);

private:
    CInst& m_component;
};

extern template class TMidiTableClient<CMidiInputTable>;
extern template class TMidiTableClient<CMidiOutputTable>;
