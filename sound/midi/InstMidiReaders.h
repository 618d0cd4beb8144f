#pragma once

// The MIDI value readers: each keeps the last value it read out of the
// messages it is sent, answers pulls with it and triggers its outputs when
// it changes. Every channel is accepted.
//
// CInstMidiAftertouch (234): channel pressure. CInstMidiPitchBend (228):
// the 14-bit bend, 8192 while linked and 0 without a link. CInstMidiCC
// (166): one controller's value, the controller number from input 1.
// CInstMidiToInt (235): status, channel and both data bytes of every short
// message.

#include "model/Inst.h"

// What the readers share: MIDI that reaches them as a timed event is handled
// on the GUI heap, and only the messages a reader reacts to are scheduled.
class CInstMidiReader : public CInst {
public:
    using CInst::CInst;
    bool UsesTimedMidi() override { return true; }
    void ScheduleMidi(const CMidiMessage& message, short index) override;

protected:
    virtual bool ReactsTo(const CMidiMessage& message) const = 0;
};

// A reader of one value out of the messages it reacts to: output 0 is
// triggered when the value changes; pulls give it as an integer or a float.
class CInstMidiValueReader : public CInstMidiReader {
public:
    void L2R_Midi(int id, const CMidiMessage& message, short index) override;
    int R2L_GetInt(int id, short index) override;
    float R2L_GetFloat(int id, short index) override;

protected:
    CInstMidiValueReader(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, int initial);
    virtual int ValueOf(const CMidiMessage& message) const = 0;

    int m_value;
};

class CInstMidiAftertouch : public CInstMidiValueReader {
public:
    static constexpr short kTypeId = 234;
    CInstMidiAftertouch(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "Aftertouch"; }
    CString GetDescription() override { return "The channel pressure of the MIDI it is sent"; }

private:
    bool ReactsTo(const CMidiMessage& message) const override;
    int ValueOf(const CMidiMessage& message) const override;
};

class CInstMidiPitchBend : public CInstMidiValueReader {
public:
    static constexpr short kTypeId = 228;
    static constexpr int kCentre = 8192;
    CInstMidiPitchBend(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "Pitch Bend"; }
    CString GetDescription() override { return "The pitch bend of the MIDI it is sent, 0 to 16383"; }
    void OnInputLinksChanged(short index) override;

private:
    bool ReactsTo(const CMidiMessage& message) const override;
    int ValueOf(const CMidiMessage& message) const override;
};

class CInstMidiCC : public CInstMidiReader {
public:
    static constexpr short kTypeId = 166;
    CInstMidiCC(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "Midi CC"; }
    CString GetDescription() override { return "The value of one MIDI controller"; }
    void Initialise() override;
    void L2R_Midi(int id, const CMidiMessage& message, short index) override;
    void L2R_TriggerId(int id, short index) override;
    int R2L_GetInt(int id, short index) override;

private:
    bool ReactsTo(const CMidiMessage& message) const override;

    int m_controller = 0;
    int m_value = 0;
};

class CInstMidiToInt : public CInstMidiReader {
public:
    static constexpr short kTypeId = 235;
    CInstMidiToInt(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "Midi To Int"; }
    CString GetDescription() override { return "Status, channel and data bytes of each MIDI message"; }
    void L2R_Midi(int id, const CMidiMessage& message, short index) override;
    int R2L_GetInt(int id, short index) override;
    float R2L_GetFloat(int id, short index) override;

private:
    bool ReactsTo(const CMidiMessage& message) const override;

    int m_values[4] = {0, 0, 0, 0}; // status, channel, data 1, data 2
};
