#pragma once

// The MIDI device lists: CInstMidiInDevices (514) and CInstMidiOutDevices
// (515) give the size of the engine's input or output table (output 0),
// the names of its entries (output 1) and one flag per entry (output 2),
// 1 while the entry's device exists, is available and nobody holds it.
// The flags follow every change of ownership (output 2 fires when one
// changed). The names are one list per process, taken from the first
// engine that makes such a component and kept as they were then.
//
// Threads: the GUI thread.

#include "model/Inst.h"
#include "sound/midi/MidiDeviceTables.h"

class CInstMidiDeviceList : public CInst {
public:
    CInstMidiDeviceList(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    void Initialise() override;
    void OnInserted() override;
    void OnRemoved() override;
    int R2L_GetInt(int id, short index) override;
    StringArray* R2L_GetStringArray(int id, short index) override;
    IntArray* R2L_GetIntArray(int id, short index) override;

    const IntArray& GetFreeFlags() const { return m_free; }

protected:
    // Fills the process's name list from the engine when it is empty.
    void TakeNames();
    // Recomputes the flags; output 2 fires when the size or a flag changed.
    void RefreshFlags(bool fire);

    virtual int TableSize() = 0;
    virtual bool IsFree(int index) = 0;
    virtual void GetNames(StringArray& names) = 0;
    virtual StringArray& SharedNames() = 0;
    virtual void RegisterListener() = 0;
    virtual void UnregisterListener() = 0;

    IntArray m_free;
};

// The list of one table; its name list is the process's list for that table.
template <class Table>
class TMidiDeviceList : public CInstMidiDeviceList, public TMidiTableClient<Table> {
public:
    TMidiDeviceList(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~TMidiDeviceList() override;

protected:
    int TableSize() override { return TMidiTableClient<Table>::TableSize(); }
    bool IsFree(int index) override { return this->IsEntryFree(index); }
    void GetNames(StringArray& names) override { this->GetEntryNames(names); }
    StringArray& SharedNames() override;
    void RegisterListener() override { this->Register(); }
    void UnregisterListener() override { this->Unregister(); }
};

template <>
StringArray& TMidiDeviceList<CMidiInputTable>::SharedNames();
template <>
StringArray& TMidiDeviceList<CMidiOutputTable>::SharedNames();
extern template class TMidiDeviceList<CMidiInputTable>;
extern template class TMidiDeviceList<CMidiOutputTable>;

class CInstMidiInDevices : public TMidiDeviceList<CMidiInputTable> {
public:
    static constexpr short kTypeId = 514;
    using TMidiDeviceList::TMidiDeviceList;

    CString GetName() override { return "MIDI In Devices"; }
    CString GetDescription() override { return "The MIDI input devices and which are free"; }
    void OnMidiInputsChanged() override { RefreshFlags(true); }
};

class CInstMidiOutDevices : public TMidiDeviceList<CMidiOutputTable> {
public:
    static constexpr short kTypeId = 515;
    using TMidiDeviceList::TMidiDeviceList;

    CString GetName() override { return "MIDI Out Devices"; }
    CString GetDescription() override { return "The MIDI output devices and which are free"; }
    void OnMidiOutputsChanged() override { RefreshFlags(true); }
};

// Empties both name lists; the next list component made with an engine
// fills them again (for tests, which make engines over other devices).
void ForgetMidiDeviceNames();
