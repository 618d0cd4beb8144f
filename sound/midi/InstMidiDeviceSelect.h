#pragma once

// The MIDI device select components: a device chosen by its index in the
// engine's table. CInstMidiInSelect (512) takes the input whose index
// arrives at its input 0 and gives out its messages as timed events on
// output 0; CInstMidiOutSelect (513) sends the messages at its input 0 to
// the output whose index arrives at input 1. Each holds at most one device;
// its index output gives the device held (-1 for none) and fires whenever
// the choice was made again, the failure output when the engine refused the
// device or took it back. The record holds nothing of their own.
//
// Threads: as the selectors (InstMidiDeviceSelectors.h).

#include "model/Inst.h"
#include "sound/midi/MidiDeviceTables.h"

// What both share. The derived class names its pins and the engine's table.
class CInstMidiDeviceSelect : public CInst {
public:
    CInstMidiDeviceSelect(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, short indexInput,
                          short indexOutput);

    // Records of file versions 13 to 146 carry three values that are skipped.
    void LoadData(CArchive& ar, WORD version) override;
    void Initialise() override;
    void OnInserted() override;
    void OnRemoved() override;
    void L2R_TriggerId(int id, short index) override;
    int R2L_GetInt(int id, short index) override;

    int GetDeviceIndex() const { return m_index; }

protected:
    // Gives back what it holds, then takes entry n when the engine gives it.
    void Choose(int n);
    // The engine took entry n back.
    void Lost(int n);

    virtual int TableSize() = 0;
    virtual bool Attach(int index) = 0;
    virtual bool Detach(int index) = 0;
    virtual void DetachAll() = 0;
    virtual void RegisterListener() = 0;
    virtual void UnregisterListener() = 0;

    int m_index = -1;

private:
    // The index input's value with a fresh id; -1 when it has no link.
    int ReadIndex();
    void Fire(short output);

    short m_indexInput;
    short m_indexOutput; // the failure output follows it
};

// A select component on one table; its index input and output are given.
template <class Table>
class TMidiDeviceSelect : public CInstMidiDeviceSelect, public TMidiTableClient<Table> {
public:
    TMidiDeviceSelect(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, short indexInput,
                      short indexOutput);
    ~TMidiDeviceSelect() override;

    void SelectEntry(int entry) override { Choose(entry); }
    void OnDeviceLost(int entry) override { Lost(entry); }

protected:
    int TableSize() override { return TMidiTableClient<Table>::TableSize(); }
    bool Attach(int index) override { return this->AttachEntry(index); }
    bool Detach(int index) override { return this->DetachEntry(index); }
    void DetachAll() override { this->DetachAllEntries(); }
    void RegisterListener() override { this->Register(); }
    void UnregisterListener() override { this->Unregister(); }
};

extern template class TMidiDeviceSelect<CMidiInputTable>;
extern template class TMidiDeviceSelect<CMidiOutputTable>;

class CInstMidiInSelect : public TMidiDeviceSelect<CMidiInputTable> {
public:
    static constexpr short kTypeId = 512;
    CInstMidiInSelect(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
        : TMidiDeviceSelect(typeId, engine, parent, x, y, 0, 1)
    {}
    // The entry goes back before anything of the component is gone: the
    // device thread hands messages to its owner.
    ~CInstMidiInSelect() override { DetachAllEntries(); }

    CString GetName() override { return "MIDI In Select"; }
    CString GetDescription() override { return "MIDI from the input device of an index"; }
    void OnMidiInput(const CMidiMessage& message) override;
};

class CInstMidiOutSelect : public TMidiDeviceSelect<CMidiOutputTable> {
public:
    static constexpr short kTypeId = 513;
    CInstMidiOutSelect(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
        : TMidiDeviceSelect(typeId, engine, parent, x, y, 1, 0)
    {}

    CString GetName() override { return "MIDI Out Select"; }
    CString GetDescription() override { return "Sends MIDI to the output device of an index"; }
    void L2R_Midi(int id, const CMidiMessage& message, short index) override;
};
