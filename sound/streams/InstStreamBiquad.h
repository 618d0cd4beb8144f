#pragma once

// The biquad filter (direct form II, per lane) and its low-pass coefficient
// generator (the bilinear transform of a second-order low-pass, worked out
// on every fourth sample), in single and double precision. The generator's
// five outputs b0, b1, b2, a1, a2 feed the filter's inputs 1 to 5.

#include "sound/InstStreamBase.h"

// Type 40: Stream x, b0, b1, b2, a1, a2 in, Stream y out.
class CInstStreamBiquad : public CInstStreamBase {
public:
    static constexpr short kTypeId = 40;
    CInstStreamBiquad(short typeId, CSynth* synth, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Biquad Filter"; }
    CString GetDescription() override { return "Second-order filter in direct form II"; }
    static CString BuildTemplateText();
};

// Type 1157: the same on StreamDouble.
class CInstStreamBiquadDouble : public CInstStreamBase {
public:
    static constexpr short kTypeId = 1157;
    CInstStreamBiquadDouble(short typeId, CSynth* synth, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Biquad Filter (Double)"; }
    CString GetDescription() override { return "Second-order filter in direct form II, double precision"; }
    static CString BuildTemplateText();
};

// Type 41: Stream cutoff (a fraction of half the sample rate) and Q in,
// the five coefficients out.
class CInstStreamBiquadCoefs : public CInstStreamBase {
public:
    static constexpr short kTypeId = 41;
    CInstStreamBiquadCoefs(short typeId, CSynth* synth, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Biquad Low-Pass Coefficients"; }
    CString GetDescription() override { return "Low-pass coefficients for the biquad filter from cutoff and Q"; }
    static CString BuildTemplateText();
};

// Type 1158: the same on StreamDouble, with an exact division.
class CInstStreamBiquadCoefsDouble : public CInstStreamBase {
public:
    static constexpr short kTypeId = 1158;
    CInstStreamBiquadCoefsDouble(short typeId, CSynth* synth, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Biquad Low-Pass Coefficients (Double)"; }
    CString GetDescription() override { return "Low-pass coefficients for the double biquad from cutoff and Q"; }
    static CString BuildTemplateText();
};
