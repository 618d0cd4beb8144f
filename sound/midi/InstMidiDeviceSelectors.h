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

#include "sound/devices/InstOptionSelector.h"
#include "sound/midi/MidiDeviceTables.h"

// What both lists share.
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

// A list of the entries of one table.
template <class Table>
class TMidiDeviceSelector : public CInstMidiDeviceSelector, public TMidiTableClient<Table> {
public:
    TMidiDeviceSelector(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~TMidiDeviceSelector() override;

    void SelectEntry(int entry) override { SelectOption(entry, 0); }
    void OnDeviceLost(int entry) override { DeselectOption(entry); }

protected:
    bool IsFree(int index) override { return this->IsEntryFree(index); }
    bool Attach(int index) override { return this->AttachEntry(index); }
    void Detach(int index) override { this->DetachEntry(index); }
    void DetachAll() override { this->DetachAllEntries(); }
    void RegisterListener() override { this->Register(); }
    void UnregisterListener() override { this->Unregister(); }
};

extern template class TMidiDeviceSelector<CMidiInputTable>;
extern template class TMidiDeviceSelector<CMidiOutputTable>;

class CInstMidiInputSelector : public TMidiDeviceSelector<CMidiInputTable> {
public:
    static constexpr short kTypeId = 144;
    using TMidiDeviceSelector::TMidiDeviceSelector;
    // The entries go back before anything of the component is gone: the
    // device thread hands messages to their owner.
    ~CInstMidiInputSelector() override { DetachAllEntries(); }

    CString GetName() override { return "MIDI Input Selector"; }
    CString GetDescription() override { return "MIDI from the chosen input devices"; }
    void OnMidiInput(const CMidiMessage& message) override;
    void OnMidiInputsChanged() override { RedrawOptions(); }
};

class CInstMidiOutputSelector : public TMidiDeviceSelector<CMidiOutputTable> {
public:
    static constexpr short kTypeId = 330;
    CInstMidiOutputSelector(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "MIDI Output Selector"; }
    CString GetDescription() override { return "Sends MIDI to the chosen output devices"; }
    void L2R_Midi(int id, const CMidiMessage& message, short index) override;
    void OnMidiOutputsChanged() override { RedrawOptions(); }
};

// Queues a copy of the message, stamped with the engine's time, as a timed
// event for the component's output 0; nothing without an engine.
void QueueMidiForOutput(CInst& component, const CMidiMessage& message);
