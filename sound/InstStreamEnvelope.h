#pragma once

// CInstStreamEnvelope (type 481): the stage of a voice, which the poly
// sound process reads to know when a voice has finished. Per sample and
// lane it outputs the stage as it was (out0) and the fast-release mask
// (out1), then moves the stage on: attack (1) becomes running (3); while
// input 0 is true the stage becomes finished (5). Input 1 is the wait flag.

#include "sound/InstStreamBase.h"

struct EnvelopeRecord {
    int stageOffset = -1;       // data offset of "stage"
    int fastReleaseOffset = -1; // data offset of "fastRelease", -1 without one
    bool wait = false;          // a voice waits for this envelope before it is freed
};

class CInstStreamEnvelope : public CInstStreamBase {
public:
    static constexpr short kTypeId = 481;
    static const char* const kTemplateText;

    CInstStreamEnvelope(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    // Poly process lists read the record until the code detaches from them.
    ~CInstStreamEnvelope() override;

    CString GetName() override { return "Envelope Stage"; }
    CString GetDescription() override { return "The stage of a voice, which tells when the voice has finished"; }
    void Initialise() override;
    void L2R_TriggerId(int id, short index) override;
    void R2L_AllocateOffsets(int id, int& offset, short index) override;
    // Registers with a poly record; only then do the envelope's variables
    // reset with each new voice (stage to 1, fastRelease to 0).
    void R2L_InitSound(int id, CPolyInitInfo* info, short index) override;

    // Null without a code object.
    EnvelopeRecord* GetEnvelopeRecord() { return m_code ? &m_record : nullptr; }

private:
    void ReadWaitFlag(int id);

    EnvelopeRecord m_record;
};
