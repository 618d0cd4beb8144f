#pragma once

// The synth example: a poly synth that qmexport --synth turns into an
// instrument. The module's MIDI input plays voices (at most kVoiceLimit;
// a further note takes the oldest voice over, gliding to its pitch) through
// a band-limited saw, a biquad low-pass and an amplitude envelope; the
// voices are mixed to mono, scaled by the volume and sent to both outputs,
// Left and Right.
//
// Host parameters, each a preset float of 0 to 1 whose display says what
// the value means:
//   Cutoff     the low-pass's cutoff, 20 Hz x 1000^value (20 Hz to 20 kHz)
//   Reso       the low-pass's Q, 0.7 + 9.3 x value^2
//   Attack     seconds from silence to the note's velocity, at least 1 ms
//   Release    seconds from full level to silence, at least 1 ms
//   Volume     the output's gain
// and the programs of kSynthPrograms. The envelope holds a released voice
// until it has fallen silent, so that a voice ends without a click.

class CInst;
class CInstCustom;
class CSynth;

inline constexpr int kVoiceLimit = 8;

// A stored program: its name and the parameters' values in the order above.
struct SynthProgram {
    const char* name;
    float cutoff, resonance, attack, release, volume;
};
inline constexpr SynthProgram kSynthPrograms[] = {
    {"Warm", 0.55f, 0.2f, 0.02f, 0.3f, 0.5f},
    {"Bright", 0.85f, 0.4f, 0.005f, 0.2f, 0.4f},
    {"Pad", 0.45f, 0.1f, 0.6f, 0.9f, 0.5f},
};

// Wires the synth into module between its input port in (made a MIDI port)
// and its output port out (the left one; the right one is added).
void WireSynthExample(CInstCustom& module, CSynth& engine, CInst* in, CInst* out);
