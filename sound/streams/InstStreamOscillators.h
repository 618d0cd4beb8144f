#pragma once

// Oscillators: band-limited saw and triangle from the wavetable sets (1024
// tables of 2048 samples, table n holding the harmonics up to n, read with
// linear interpolation) and a sine from the 65,536-entry table, each in
// single and double precision. Inputs: the frequency as a fraction of half
// the sample rate (1.0 is the Nyquist frequency), a phase offset in cycles
// and a sync whose rising edge restarts the phase. The output uses the
// phase before it advances.
//
// The table is the one with trunc(1 / |frequency|) harmonics, at most 1023,
// so the highest harmonic stays at or below the Nyquist frequency for
// negative frequencies too; frequency 0 reads table 1023.

#include "sound/InstStreamBase.h"

enum class OscillatorShape { Saw, Triangle, Sine };

// What every oscillator's constructor does: the pins, the template of its
// shape and precision.
class CInstStreamOscillator : public CInstStreamBase {
public:
    static CString BuildTemplateText(OscillatorShape shape, bool wide);

protected:
    CInstStreamOscillator(short typeId, CSynth* synth, CInstCustom* parent, int x, int y, OscillatorShape shape,
                          bool wide, const char* key);
};

// Types 27, 72, 157 and 196 (made as 27).
class CInstStreamOscSaw : public CInstStreamOscillator {
public:
    static constexpr short kTypeId = 27;
    CInstStreamOscSaw(short typeId, CSynth* synth, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Saw Oscillator"; }
    CString GetDescription() override { return "Band-limited sawtooth"; }
};

class CInstStreamOscSawDouble : public CInstStreamOscillator {
public:
    static constexpr short kTypeId = 1149;
    CInstStreamOscSawDouble(short typeId, CSynth* synth, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Saw Oscillator (Double)"; }
    CString GetDescription() override { return "Band-limited sawtooth, double precision"; }
};

class CInstStreamOscTriangle : public CInstStreamOscillator {
public:
    static constexpr short kTypeId = 165;
    CInstStreamOscTriangle(short typeId, CSynth* synth, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Triangle Oscillator"; }
    CString GetDescription() override { return "Band-limited triangle"; }
};

class CInstStreamOscTriangleDouble : public CInstStreamOscillator {
public:
    static constexpr short kTypeId = 1150;
    CInstStreamOscTriangleDouble(short typeId, CSynth* synth, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Triangle Oscillator (Double)"; }
    CString GetDescription() override { return "Band-limited triangle, double precision"; }
};

class CInstStreamOscSine : public CInstStreamOscillator {
public:
    static constexpr short kTypeId = 33;
    CInstStreamOscSine(short typeId, CSynth* synth, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Sine Oscillator"; }
    CString GetDescription() override { return "Sine from the 65,536-point table"; }
};

class CInstStreamOscSineDouble : public CInstStreamOscillator {
public:
    static constexpr short kTypeId = 1148;
    CInstStreamOscSineDouble(short typeId, CSynth* synth, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Sine Oscillator (Double)"; }
    CString GetDescription() override { return "Sine from the 65,536-point double table"; }
};
