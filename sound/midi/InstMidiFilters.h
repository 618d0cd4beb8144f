#pragma once

// MIDI filters and buffers.
//
// CInstMidiChannelFilter (367): passes the messages of the channel at input
// 1 on, with their run-time id; with the input unlinked (channel 0) only
// system-exclusive messages pass.
//
// CInstMidiNoteEqual (212): a message whose first data byte is the note at
// input 1 (whatever its status) goes on through a timed event on the
// engine's heap, at the engine's time.
//
// CInstMidiBuffer (339): keeps the status, channel and data bytes of every
// message (not system-exclusive bytes); a trigger at input 1 sends them in
// order, empties the buffer and triggers output 1; one at input 2 empties it.

#include "model/Inst.h"
#include "model/MidiMessage.h"

#include <vector>

class CInstMidiChannelFilter : public CInst {
public:
    static constexpr short kTypeId = 367;
    CInstMidiChannelFilter(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "Channel Filter"; }
    CString GetDescription() override { return "Passes the MIDI of one channel"; }
    void L2R_Midi(int id, const CMidiMessage& message, short index) override;
};

class CInstMidiNoteEqual : public CInst {
public:
    static constexpr short kTypeId = 212;
    CInstMidiNoteEqual(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "Note Equal"; }
    CString GetDescription() override { return "Passes the MIDI of one note"; }
    void L2R_Midi(int id, const CMidiMessage& message, short index) override;
};

class CInstMidiBuffer : public CInst {
public:
    static constexpr short kTypeId = 339;
    CInstMidiBuffer(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "Midi Buffer"; }
    CString GetDescription() override { return "Keeps MIDI until it is flushed"; }
    void L2R_Midi(int id, const CMidiMessage& message, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    std::vector<CMidiMessage> m_messages;
};
