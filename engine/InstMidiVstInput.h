#pragma once

// CInstMidiVstInput (6): the host's MIDI in the schematic. The engine makes
// it for the plug-in's MIDI pin and hands it every message from the host;
// it queues each as a timed event at the engine's time for its output, so
// that the message reaches the schematic at its sample on the audio side.

#include "model/Inst.h"

class CInstMidiVstInput : public CInst {
public:
    static constexpr short kTypeId = 6;
    CInstMidiVstInput(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstMidiVstInput() override;

    CString GetName() override { return "Midi In"; }
    CString GetDescription() override { return "MIDI from the host"; }
    // Nothing without an engine. The event holds its own copy.
    void ReceiveMidi(const CMidiMessage& message);
};
