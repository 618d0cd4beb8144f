#pragma once

// The two MIDI device tables of an engine as the device components see
// them: IMidiDeviceTables is what the engine's tables offer (CSynthMidiDevices
// implements it, IMidiEngine hands it out), CMidiInputTable and
// CMidiOutputTable name each table's listener and its operations, so that a
// component is written once for both, and TMidiTableClient is a component's
// listener on one table, asking the engine of the component (nothing
// without one: no entries, nothing free, nothing taken).

#include "model/InstTypes.h"
#include "sound/EngineListeners.h"

class CInst;
class CMidiMessage;

class IMidiDeviceTables {
public:
    // One name per entry, "<not available>" for entries without a device.
    virtual void GetMidiInputNames(StringArray& names) = 0;
    virtual void GetMidiOutputNames(StringArray& names) = 0;
    virtual bool IsMidiInputFree(int index) = 0;
    virtual bool IsMidiOutputFree(int index) = 0;
    virtual int GetMidiInputCount() = 0;
    virtual int GetMidiOutputCount() = 0;
    // True when the owner holds the entry afterwards; opening the device
    // first (except the keyboard), and telling every input (output)
    // listener of the change.
    virtual bool AttachMidiInput(int index, IMidiInputListener* owner) = 0;
    virtual bool AttachMidiOutput(int index, IMidiOutputListener* owner) = 0;
    // The device stays open.
    virtual bool DetachMidiInput(int index, IMidiInputListener* owner) = 0;
    virtual bool DetachMidiOutput(int index, IMidiOutputListener* owner) = 0;
    // Every entry the owner holds; true when there was one.
    virtual bool DetachMidiInputOwner(IMidiInputListener* owner) = 0;
    virtual bool DetachMidiOutputOwner(IMidiOutputListener* owner) = 0;
    virtual bool SendToMidiOutput(int index, const CMidiMessage& message) = 0;

protected:
    ~IMidiDeviceTables() = default;
};

// The MIDI device tables of the component's engine, or null.
IMidiDeviceTables* MidiDevicesOf(CInst& component);

struct CMidiInputTable {
    using Listener = IMidiInputListener;
    static int Count(IMidiDeviceTables& devices);
    static bool IsFree(IMidiDeviceTables& devices, int index);
    static bool Attach(IMidiDeviceTables& devices, int index, Listener* owner);
    static bool Detach(IMidiDeviceTables& devices, int index, Listener* owner);
    static void DetachOwner(IMidiDeviceTables& devices, Listener* owner);
    static void GetNames(IMidiDeviceTables& devices, StringArray& names);
};

struct CMidiOutputTable {
    using Listener = IMidiOutputListener;
    static int Count(IMidiDeviceTables& devices);
    static bool IsFree(IMidiDeviceTables& devices, int index);
    static bool Attach(IMidiDeviceTables& devices, int index, Listener* owner);
    static bool Detach(IMidiDeviceTables& devices, int index, Listener* owner);
    static void DetachOwner(IMidiDeviceTables& devices, Listener* owner);
    static void GetNames(IMidiDeviceTables& devices, StringArray& names);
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
