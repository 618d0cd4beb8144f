#pragma once

// The Ruby slider example: a front panel of kRubySliderPanelWidth x
// kRubySliderPanelHeight grid units drawn entirely by a Ruby component,
// whose value scales the stream from the module's input to its output.
//
// The Ruby code paints the whole panel in kRubySliderBackground, a track
// from x = 2 to 38 at y = 5 to 7, filled up to the value with a linear
// gradient across the whole track (kRubySliderLow at its left end,
// kRubySliderHigh at its right) and in kRubySliderRest after it, and a knob
// of 1 x 6 units in kRubySliderKnob centred on the value's place (y = 3 to
// 9). Pressing the left button between x = 1 and 39 (y = 2 to 10) and
// dragging sets the value to the pointer's x, rounded to a whole grid unit,
// as (x - 2) / 36, held to 0 to 1; the value starts at 0.5 and is the gain.
//
// The value is the host parameter "Slider" of the plug-in's one program
// (a preset float, default 0.5), which the chunk the host saves holds; the
// parameter gives the gain and, at the code's input 1, the place the
// slider is drawn at, whether the slider, the host or a chunk moved it.

class CInst;
class CInstCustom;
class CSynth;

inline constexpr int kRubySliderPanelWidth = 40;
inline constexpr int kRubySliderPanelHeight = 12;
inline constexpr unsigned kRubySliderBackground = 0xFF282830;
inline constexpr unsigned kRubySliderLow = 0xFF1E3CC8;
inline constexpr unsigned kRubySliderHigh = 0xFFFFC800;
inline constexpr unsigned kRubySliderRest = 0xFF464646;
inline constexpr unsigned kRubySliderKnob = 0xFFFFFFFF;

void WireRubySliderExample(CInstCustom& module, CSynth& engine, CInst* in, CInst* out);
