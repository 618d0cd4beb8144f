#pragma once

// CInstStreamGlide (type 533): moves its output linearly to a new target
// over a time in samples. Every 128 samples (by the per-sample routine's
// sample index, which in a voice group counts from the latest voice start)
// it plans the step again from the distance and the time that remain; a
// time of 1 or less, and the first planning after its data is initialised,
// jump to the target.

#include "sound/InstStreamBase.h"

class CInstStreamGlide : public CInstStreamBase {
public:
    static constexpr short kTypeId = 533;
    static constexpr int kHop = 128;
    CInstStreamGlide(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Glide"; }
    CString GetDescription() override { return "Slides to a new value over a number of samples"; }
    static CString BuildTemplateText();
};
