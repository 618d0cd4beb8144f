#pragma once

// The MIDI device option lists. CInstMidiInputSelector (144) lists the
// engine's MIDI inputs and gives out, as timed events on its output, the
// messages of every input the user marked; CInstMidiOutputSelector (330)
// lists the outputs and sends the messages at its input to every marked
// output, in list order. Both let several devices be marked. A device is
// the engine's to give: marking an option asks the engine for the entry
// (refused when another component holds it, it is missing or it does not
// open), and only a device the engine gave is marked; unmarking gives it
// back. The options are table indexes, which is what the record stores.
//
// Threads: the GUI thread (and the engine while it starts its devices);
// OnMidiInput comes on the device layer's thread and only queues an event.

#include "engine/SynthListeners.h"
#include "sound/devices/InstOptionSelector.h"

// What both lists share; Devices answers the engine's table operations
// for inputs or outputs.
class CInstMidiDeviceSelector : public CInstOptionSelector {
public:
    CInstMidiDeviceSelector(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetEmptyText() override { return "<no devices>"; }
    // Indexes outside the list (a damaged record) are never chosen.
    bool IsOptionDisabled(int index) override;
    // Chooses option index unless it is marked already or the engine refuses it.
    void SelectOption(int index, int byUser) override;
    // Marks the option off, then gives the device back.
    void DeselectOption(int index) override;
    // Unmarks every marked option and chooses it again, in list order, so
    // that a loaded schematic takes its devices again.
    void OnInserted() override;
    void OnRemoved() override;

protected:
    virtual bool IsFree(int index) = 0;
    virtual bool Attach(int index) = 0;
    virtual void Detach(int index) = 0;
    virtual void DetachAll() = 0;
    virtual void RegisterListener() = 0;
    virtual void UnregisterListener() = 0;
};

class CInstMidiInputSelector : public CInstMidiDeviceSelector, public IMidiInputListener {
public:
    static constexpr short kTypeId = 144;
    CInstMidiInputSelector(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstMidiInputSelector() override;

    CString GetName() override { return "MIDI Input Selector"; }
    CString GetDescription() override { return "MIDI from the chosen input devices"; }

    void OnMidiInput(const CMidiMessage& message) override;
    void OnMidiInputsChanged() override { RedrawOptions(); }
    void SelectEntry(int entry) override { SelectOption(entry, 0); }
    void OnDeviceLost(int entry) override { DeselectOption(entry); }

protected:
    bool IsFree(int index) override;
    bool Attach(int index) override;
    void Detach(int index) override;
    void DetachAll() override;
    void RegisterListener() override { Register(); }
    void UnregisterListener() override { Unregister(); }
};

class CInstMidiOutputSelector : public CInstMidiDeviceSelector, public IMidiOutputListener {
public:
    static constexpr short kTypeId = 330;
    CInstMidiOutputSelector(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstMidiOutputSelector() override;

    CString GetName() override { return "MIDI Output Selector"; }
    CString GetDescription() override { return "Sends MIDI to the chosen output devices"; }
    void L2R_Midi(int id, const CMidiMessage& message, short index) override;

    void OnMidiOutputsChanged() override { RedrawOptions(); }
    void SelectEntry(int entry) override { SelectOption(entry, 0); }
    void OnDeviceLost(int entry) override { DeselectOption(entry); }

protected:
    bool IsFree(int index) override;
    bool Attach(int index) override;
    void Detach(int index) override;
    void DetachAll() override;
    void RegisterListener() override { Register(); }
    void UnregisterListener() override { Unregister(); }
};

// The engine's MIDI device tables of the component's engine, or null.
class CSynthMidiDevices;
CSynthMidiDevices* MidiDevicesOf(CInst& component);

// Queues a copy of the message, stamped with the engine's time, as a timed
// event for the component's output 0; nothing without an engine.
void QueueMidiForOutput(CInst& component, const CMidiMessage& message);
