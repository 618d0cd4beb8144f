#pragma once

// The biquad filter (direct form II, per lane) and its low-pass coefficient
// generator (the bilinear transform of a second-order low-pass, worked out
// on every fourth sample), in single and double precision. The generator's
// five outputs b0, b1, b2, a1, a2 feed the filter's inputs 1 to 5.

#include "sound/InstStreamBase.h"

#define QM_BIQUAD_COMPONENT(Name, id, name, description)                                                               \
    class Name : public CInstStreamBase {                                                                              \
    public:                                                                                                            \
        static constexpr short kTypeId = id;                                                                           \
        Name(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);                                   \
        CString GetName() override { return name; }                                                                    \
        CString GetDescription() override { return description; }                                                      \
        static CString BuildTemplateText();                                                                            \
    }

// Type 40: Stream x, b0, b1, b2, a1, a2 in, Stream y out; 1157 the same on
// StreamDouble.
QM_BIQUAD_COMPONENT(CInstStreamBiquad, 40, "Biquad Filter", "Second-order filter in direct form II");
QM_BIQUAD_COMPONENT(CInstStreamBiquadDouble, 1157, "Biquad Filter (Double)",
                    "Second-order filter in direct form II, double precision");

// Type 41: Stream cutoff (a fraction of half the sample rate) and Q in, the
// five coefficients out; 1158 the same on StreamDouble.
QM_BIQUAD_COMPONENT(CInstStreamBiquadCoefs, 41, "Biquad Low-Pass Coefficients",
                    "Low-pass coefficients for the biquad filter from cutoff and Q");
QM_BIQUAD_COMPONENT(CInstStreamBiquadCoefsDouble, 1158, "Biquad Low-Pass Coefficients (Double)",
                    "Low-pass coefficients for the double biquad from cutoff and Q");

#undef QM_BIQUAD_COMPONENT
