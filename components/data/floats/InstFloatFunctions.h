#pragma once

// Float scalar components: the trigonometric and hyperbolic functions,
// negation, reciprocal, base-10 logarithm, power, note pitch to frequency
// and the random integer generator. The functions are evaluated in double
// precision on the input widened from float and narrowed back.

#include "components/data/floats/FloatPulls.h"
#include "model/Inst.h"
#include "sound/EngineListeners.h"

// Types 410 to 418 (sine, cosine, tangent, their inverses, the hyperbolic
// three; legacy 39 is the tangent). Also the base-10 logarithm (240). The
// value is computed on a trigger wave, on the first pull and on a pull with
// an id other than the last wave's; an input left without links gives f(0).
class CInstFloatMaths : public CInst {
public:
    CInstFloatMaths(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override;
    CString GetDescription() override;
    void OnInputLinksChanged(short index) override;
    float R2L_GetFloat(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

    // f(x) of the type id: arc sine and arc cosine outside -1 .. 1 give 0,
    // the logarithm of 0 or less gives 0.
    static float Evaluate(short typeId, float x);

private:
    void Compute(int id);

    int m_lastTriggerId = -2; // -2: never computed
    float m_value = 0.0f;
};

class CInstFloatLog : public CInstFloatMaths {
public:
    using CInstFloatMaths::CInstFloatMaths;
};

// Computes at every pull and passes a trigger on once per wave.
class CInstFloatPullOperator : public CInst {
public:
    using CInst::CInst;
    void L2R_TriggerId(int id, short index) override;

private:
    int m_lastTriggerId = -1;
};

// -x, never negative zero.
class CInstFloatInv : public CInstFloatPullOperator {
public:
    using CInstFloatPullOperator::CInstFloatPullOperator;
    CString GetName() override { return "Float Negate"; }
    CString GetDescription() override { return "The float with its sign changed"; }
    float R2L_GetFloat(int id, short index) override;
};

// 1 / x; 0 gives the largest float.
class CInstFloatInvert : public CInstFloatPullOperator {
public:
    using CInstFloatPullOperator::CInstFloatPullOperator;
    CString GetName() override { return "Float Reciprocal"; }
    CString GetDescription() override { return "One divided by the float"; }
    float R2L_GetFloat(int id, short index) override;
};

// Input 1 raised to input 0.
class CInstFloatPow : public CInst {
public:
    using CInst::CInst;
    CString GetName() override { return "Float Power"; }
    CString GetDescription() override { return "The base raised to the exponent"; }
    float R2L_GetFloat(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    void Compute(int id);

    CMultiLinkPullCache m_cache{false};
    float m_value = 0.0f;
};

// 2^((pitch - 57) / 12) x 440 / sample rate: cycles per sample of the note.
// Output 0 fires when the engine's sample rate changes.
class CInstFloatPitchToFreq : public CInst, public ISampleRateListener {
public:
    CInstFloatPitchToFreq(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstFloatPitchToFreq() override;
    CString GetName() override { return "Float Pitch To Frequency"; }
    CString GetDescription() override { return "A note pitch as a frequency relative to the sample rate"; }
    void DetachLinks() override;
    void AttachLinks() override;
    void OnRemoved() override;
    void OnInserted() override;
    float R2L_GetFloat(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
    void OnSampleRateChanged() override;

    static float PitchToFrequency(float pitch, float sampleRate);

private:
    float GetEngineSampleRate();
};

// Random integers 0 .. 32767 from a generator whose state belongs to the
// calling thread. Input 0 draws the next (output 0 fires), input 1 seeds
// (0: the clock). The value is saved.
class CInstFloatRand : public CInst {
public:
    CInstFloatRand(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Random"; }
    CString GetDescription() override { return "A random integer from 0 to 32767"; }
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    int R2L_GetInt(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

    // The calling thread's generator.
    static void Seed(unsigned int seed);
    static int Draw();

private:
    int m_lastTriggerId = -1;
    int m_value;
};
