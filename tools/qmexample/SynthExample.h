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
//
// Cutoff, Reso and Volume reach the sound through de-zippers: a change,
// from the host or the panel, is a ramp of kSmoothingMilliseconds rather
// than a step, so that neither zipper noise nor the filter's response to a
// sudden jump of its coefficients is heard.
//
// The front panel, kSynthPanelWidth x kSynthPanelHeight grid units on a
// kPanelBackground ground, holds a knob for each parameter, in the order
// above, kKnobSpacing units apart from the first at kFirstKnobX. Each knob
// is a kKnobBody disc of radius 5 centred kKnobCentreY from the top with a
// kKnobArc arc of radius 4, half a unit wide, that starts at 135 degrees
// and sweeps 270 degrees times the parameter's value; the parameter's name
// is written in kKnobLabel centred on the band kLabelTop to kLabelTop +
// kTextHeight and its readout (the value in its unit, "893 Hz") in
// kKnobArc on the band kReadoutTop to kReadoutTop + kTextHeight, both
// kTextWidth wide around the knob's centre, in Liberation Sans of
// kTextSize units. Dragging a knob's disc up by kSynthKnobTravel units
// raises its value by 1 from where it was, held to 0 to 1; the knob sets
// the host parameter and tells the host when a drag begins and ends, and
// follows the host's and the programs' changes.

class CInst;
class CInstCustom;
class CSynth;

inline constexpr int kVoiceLimit = 8;
inline constexpr float kSmoothingMilliseconds = 40.0f;

inline constexpr int kSynthPanelWidth = 84;
inline constexpr int kSynthPanelHeight = 27;
inline constexpr int kFirstKnobX = 10, kKnobSpacing = 16, kKnobCentreY = 14;
inline constexpr float kLabelTop = 3.0f, kReadoutTop = 20.5f, kTextHeight = 3.0f, kTextWidth = 14.0f;
inline constexpr float kTextSize = 1.75f;
inline constexpr float kSynthKnobTravel = 25.0f;
inline constexpr unsigned kPanelBackground = 0xFF282830;
inline constexpr unsigned kSynthKnobBody = 0xFF3C3C3C;
inline constexpr unsigned kSynthKnobArc = 0xFFFFC800;
inline constexpr unsigned kKnobLabel = 0xFFDCDCDC;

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
