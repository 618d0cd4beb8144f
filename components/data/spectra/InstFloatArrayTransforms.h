#pragma once

// The transforms over a pair of float arrays, real and imaginary parts:
// the fast Fourier transform and its inverse, and the conversions to and
// from magnitude and phase. Inputs 0 and 1 the two arrays (the shorter is
// padded with zeros, a missing one counts as empty), 2 computes; outputs 0
// and 1 the two results, which are saved.

#include "model/Inst.h"

class CInstFloatArrayTransform : public CInst {
public:
    enum class Kind { Forward, Inverse, ToMagPhase, FromMagPhase };

    CInstFloatArrayTransform(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, Kind kind);
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    FloatArray* R2L_GetFloatArray(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    void Transform(int id);
    void Convert(int id);

    Kind m_kind;
    FloatArray m_first;
    FloatArray m_second;
};

// The forward transform scaled by 1 / n, over the largest power of two n
// not above the longer input's length; the results hold n elements. Both
// inputs empty change nothing and fire nothing.
class CInstFloatArrayFFT : public CInstFloatArrayTransform {
public:
    CInstFloatArrayFFT(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
        : CInstFloatArrayTransform(typeId, engine, parent, x, y, Kind::Forward)
    {}
    CString GetName() override { return "Float Array FFT"; }
    CString GetDescription() override { return "The spectrum of a complex float array"; }
};

// The inverse transform without a factor: the FFT's results give back its input.
class CInstFloatArrayIFFT : public CInstFloatArrayTransform {
public:
    CInstFloatArrayIFFT(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
        : CInstFloatArrayTransform(typeId, engine, parent, x, y, Kind::Inverse)
    {}
    CString GetName() override { return "Float Array IFFT"; }
    CString GetDescription() override { return "The complex float array of a spectrum"; }
};

// Magnitudes and phases (radians, -pi to pi) of real and imaginary parts.
class CInstFloatArrayToMagPhase : public CInstFloatArrayTransform {
public:
    CInstFloatArrayToMagPhase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
        : CInstFloatArrayTransform(typeId, engine, parent, x, y, Kind::ToMagPhase)
    {}
    CString GetName() override { return "Float Array To Mag Phase"; }
    CString GetDescription() override { return "Real and imaginary parts as magnitudes and phases"; }
};

class CInstFloatArrayFromMagPhase : public CInstFloatArrayTransform {
public:
    CInstFloatArrayFromMagPhase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
        : CInstFloatArrayTransform(typeId, engine, parent, x, y, Kind::FromMagPhase)
    {}
    CString GetName() override { return "Float Array From Mag Phase"; }
    CString GetDescription() override { return "Magnitudes and phases as real and imaginary parts"; }
};
