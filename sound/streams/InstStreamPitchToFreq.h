#pragma once

// CInstStreamPitchToFreq (type 35): note pitch to frequency as a fraction
// of the sample rate, 440 / sample rate x 2^((pitch - 57) / 12). The
// template reduces the pitch to whole octaves and a remainder of at most
// half an octave, evaluates e^x on the remainder with a 12-term series and
// scales by the octaves through the exponent bits. 440 / sample rate lives
// in a class-wide block that the code reads by address.

#include "sound/EngineListeners.h"
#include "sound/InstStreamBase.h"

// What both precisions share: they stay registered with their parent module
// while linked, and refresh their class-wide block of 440 / sample rate when
// inserted and whenever the engine's sample rate changes.
class CInstStreamPitchToFreqBase : public CInstStreamBase, public ISampleRateListener {
public:
    CInstStreamPitchToFreqBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstStreamPitchToFreqBase() override;

    void DetachLinks() override;
    void AttachLinks() override;
    void OnInserted() override;
    void OnRemoved() override;
    void OnSampleRateChanged() override { UpdateBaseNoteFreqs(); }

    // Writes 440 / sample rate (44100 without an engine) into every lane.
    virtual void UpdateBaseNoteFreqs() = 0;

protected:
    float GetEngineSampleRate();
    // Registers with (or leaves) the sample-rate listeners of the engine the
    // component is in now. A derived destructor leaves first, so no
    // notification reaches a half-destroyed component.
    void ListenToSampleRate(bool listen);
};

class CInstStreamPitchToFreq : public CInstStreamPitchToFreqBase {
public:
    static constexpr short kTypeId = 35;

    CInstStreamPitchToFreq(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstStreamPitchToFreq() override;

    void UpdateBaseNoteFreqs() override;
    static CString BuildTemplateText();
    static const float* GetBaseNoteFreqs();
    static int GetInstanceCount();
};

// CInstStreamPitchToFreqDouble (type 1151): the same per double half, with
// its own block of two doubles; the octaves are applied with the x87 scale.
class CInstStreamPitchToFreqDouble : public CInstStreamPitchToFreqBase {
public:
    static constexpr short kTypeId = 1151;

    CInstStreamPitchToFreqDouble(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstStreamPitchToFreqDouble() override;

    void UpdateBaseNoteFreqs() override;
    static CString BuildTemplateText();
    static const double* GetBaseNoteFreqs();
};
