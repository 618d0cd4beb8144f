#pragma once

// CPolyInitInfo: what a voices-to-poly component gathers over the sound
// initialisation walk (R2L_InitSound) of its poly code: the envelopes that
// decide when a voice has finished, every code variable whose lanes a new
// voice must reset, the components that keep memory of their own per voice
// group, and the value outputs whose values its voices read.

#include <vector>

class CConnectorOut;
class CInst;
class CInstStreamEnvelope;
class CVar;
class IVoiceGroupMemory;

class CPolyInitInfo {
public:
    CPolyInitInfo();

    // Lists the variable unless it is listed already.
    void AddVariable(CVar* variable);
    // Envelopes count only while the record is marked poly: answers whether
    // the envelope is listed (once) afterwards.
    bool AddEnvelope(CInstStreamEnvelope* envelope);
    void AddValueOutput(CConnectorOut* output);
    // Lists the memory unless it is listed already; only while poly.
    void AddVoiceGroupMemory(IVoiceGroupMemory* memory);

    CInst* owner = nullptr; // the voices-to-poly component that gathers; not owned
    bool poly = false;
    bool firstPass = false;                        // set during the first of its two gathering passes
    int firstPassId = -1;                          // run-time id of the first pass, -1 when reset
    std::vector<CInstStreamEnvelope*> envelopes;   // not owned
    std::vector<CVar*> variables;                  // not owned
    std::vector<CConnectorOut*> valueOutputs;      // not owned
    std::vector<IVoiceGroupMemory*> groupMemories; // not owned
};
