#pragma once

// The frequency responses of a biquad filter, H(z) = (b0 + b1 z^-1 +
// b2 z^-2) / (a0 + a1 z^-1 + a2 z^-2), sampled at count frequencies from
// the start on, linearly or logarithmically spaced, with a step of
// (end - start) / count (the end itself is not reached). Inputs: 0-2 b0-b2,
// 3-5 a0-a2, 6 start, 7 end (Hz), 8 count, 9 sample rate, then the flags.
// Linking an input recomputes nothing; the array is computed on the first
// pull, once per trigger wave and on pulls within multi-link waves.

#include "components/data/floats/FloatPulls.h"
#include "model/Inst.h"

class CInstBiquadResponse : public CInst {
public:
    enum class Kind { SquaredMagnitude, Phase };

    CInstBiquadResponse(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, Kind kind);
    bool IsInputActive(int) override { return false; }
    FloatArray* R2L_GetFloatArray(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    void Compute(int id);

    Kind m_kind;
    CMultiLinkPullCache m_cache{true};
    FloatArray m_result;
};

// |H|^2 at each frequency; input 10 asks for decibels (10 log10 |H|^2),
// input 11 for logarithmic spacing.
class CInstBiquadFreq : public CInstBiquadResponse {
public:
    CInstBiquadFreq(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
        : CInstBiquadResponse(typeId, engine, parent, x, y, Kind::SquaredMagnitude)
    {}
    CString GetName() override { return "Biquad Frequency Response"; }
    CString GetDescription() override { return "The squared magnitude response of a biquad filter"; }
};

// The phase lag -arg H in radians (-pi to pi) at each frequency: a delay
// of one sample gives +w. Input 10 asks for logarithmic spacing.
class CInstBiquadPhase : public CInstBiquadResponse {
public:
    CInstBiquadPhase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
        : CInstBiquadResponse(typeId, engine, parent, x, y, Kind::Phase)
    {}
    CString GetName() override { return "Biquad Phase Response"; }
    CString GetDescription() override { return "The phase response of a biquad filter"; }
};
