#pragma once

// Two phase sources: the ramp, a phase in cycles that rises by half its
// frequency input per sample and wraps into [0, 1) (a negative frequency
// falls and wraps the same way), restarted at a rising edge of its reset;
// and the impulse, 1.0 on the first sample after its data is initialised
// (in a voice group: after each voice's start) and 0 from then on.

#include "sound/InstStreamBase.h"

// Type 32: Stream frequency (a fraction of half the sample rate) and
// StreamBoolean reset in, Stream phase out (before it advances).
class CInstStreamRamp : public CInstStreamBase {
public:
    static constexpr short kTypeId = 32;
    static const char* const kTemplateText;
    CInstStreamRamp(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Ramp"; }
    CString GetDescription() override { return "A phase from 0 to 1 at a frequency"; }
};

// Type 36: no inputs, Stream out.
class CInstStreamImpulse : public CInstStreamBase {
public:
    static constexpr short kTypeId = 36;
    static const char* const kTemplateText;
    CInstStreamImpulse(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Impulse"; }
    CString GetDescription() override { return "1 on the first sample, then 0"; }
};
