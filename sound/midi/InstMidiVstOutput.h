#pragma once

// CInstMidiVstOutput (331): the plug-in's MIDI output to the host. The
// engine makes it for the host's MIDI pin and links the schematic to it;
// every message it is sent goes to the host at the end of the block. It
// does nothing without an engine.

#include "model/Inst.h"

class CInstMidiVstOutput : public CInst {
public:
    static constexpr short kTypeId = 331;
    CInstMidiVstOutput(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstMidiVstOutput() override;

    CString GetName() override { return "Midi Out"; }
    CString GetDescription() override { return "MIDI to the host"; }
    void L2R_Midi(int id, const CMidiMessage& message, short index) override;
};
