#pragma once

// MIDI values as streams: the last channel pressure, pitch bend or value of
// one controller of the MIDI a component is sent, on any channel. Each
// component keeps four float lanes that its code copies to the output every
// sample; a message writes them where it is delivered (host MIDI at its
// sample offset in the block), so the next sample carries the new value.
// Each lane is stored whole; for one sample the lanes may come from two
// consecutive messages.

#include "sound/InstStreamBase.h"

class CInstStreamMidiValue : public CInstStreamBase {
public:
    static const char* const kTemplateText;

    // The linked code reads the lanes by address: it stops first.
    ~CInstStreamMidiValue() override;

    // All four lanes.
    void SetValue(float value);
    float GetValue(int lane) const;

protected:
    CInstStreamMidiValue(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, const char* key);

private:
    alignas(16) float m_values[4] = {}; // read by the code
};

// Type 1187: channel pressure (0xD0) as data 1 / 127.
class CInstStreamMidiAftertouch : public CInstStreamMidiValue {
public:
    static constexpr short kTypeId = 1187;
    CInstStreamMidiAftertouch(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "MIDI Aftertouch"; }
    CString GetDescription() override { return "The channel pressure of the MIDI it is sent, 0 to 1"; }
    void L2R_Midi(int id, const CMidiMessage& message, short index) override;
};

// Type 1188: pitch bend (0xE0) as (data 2 x 128 + data 1) / 8192 - 1, from
// -1 to 0.9998779296875.
class CInstStreamMidiPitchBend : public CInstStreamMidiValue {
public:
    static constexpr short kTypeId = 1188;
    CInstStreamMidiPitchBend(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "MIDI Pitch Bend"; }
    CString GetDescription() override { return "The pitch bend of the MIDI it is sent, -1 to 1"; }
    void L2R_Midi(int id, const CMidiMessage& message, short index) override;
};

// Type 1186: one controller (0xB0, input 1) as (high - low) x value / 127 +
// low, with the low, high and initial values of inputs 2, 3 and 4 (0, 1
// and 0 without a link); the initial value until the first message.
class CInstStreamMidiCC : public CInstStreamMidiValue {
public:
    static constexpr short kTypeId = 1186;
    CInstStreamMidiCC(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "MIDI CC"; }
    CString GetDescription() override { return "One MIDI controller's value, scaled from low to high"; }
    void Initialise() override;
    void L2R_Midi(int id, const CMidiMessage& message, short index) override;
    void L2R_TriggerId(int id, short index) override;

    // The initial value while no message came, else the scaled last one.
    void UpdateValue();
    int GetController() const { return m_controller; }

private:
    int ReadInt(int index, int id, int unlinked);
    float ReadFloat(int index, int id, float unlinked);

    int m_controller = 0;
    float m_low = 0.0f;
    float m_high = 1.0f;
    float m_initial = 0.0f;
    float m_lastData = 0.0f;
    bool m_noDataYet = true;
};
