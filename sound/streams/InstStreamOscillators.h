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
// shape and precision; and its name.
//
// The single-precision oscillators have a second template for a sync and a
// phase offset that are both unlinked: those read the zero area, so no
// edge ever rises and the offset adds nothing, and the code without them
// gives the same samples. It declares the same variables, which are bound
// to the offsets of the component's code whenever it is linked.
class CInstStreamOscillator : public CInstStreamBase {
public:
    // freeRunning: the text for an unlinked sync and phase offset (for the
    // single-precision shapes; the double ones have one text).
    static CString BuildTemplateText(OscillatorShape shape, bool wide, bool freeRunning = false);
    CString GetName() override { return m_name; }
    CString GetDescription() override { return m_description; }
    // The code that the next link appends.
    const CAsmCode* GetLinkedCode() { return IsFreeRunning() ? m_freeRunning.get() : m_code.get(); }

protected:
    CInstStreamOscillator(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, OscillatorShape shape,
                          bool wide, const char* key, const char* name, const char* description);

    // The second text, its variables bound to the code's offsets, while it
    // applies.
    const CAsmCode* GetAppendedCode() override;

private:
    bool IsFreeRunning();

    const char* m_name;
    const char* m_description;
    std::unique_ptr<CAsmCode> m_freeRunning; // null for the double oscillators and without an engine
};

#define QM_OSCILLATOR(Name, id)                                                                                        \
    class Name : public CInstStreamOscillator {                                                                        \
    public:                                                                                                            \
        static constexpr short kTypeId = id;                                                                           \
        Name(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);                                   \
    }

// Types 27, 72, 157 and 196 (made as 27).
QM_OSCILLATOR(CInstStreamOscSaw, 27);
QM_OSCILLATOR(CInstStreamOscSawDouble, 1149);
QM_OSCILLATOR(CInstStreamOscTriangle, 165);
QM_OSCILLATOR(CInstStreamOscTriangleDouble, 1150);
QM_OSCILLATOR(CInstStreamOscSine, 33);
QM_OSCILLATOR(CInstStreamOscSineDouble, 1148);

#undef QM_OSCILLATOR
