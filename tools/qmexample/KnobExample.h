#pragma once

// The knob example: a front panel of kKnobPanelWidth x kKnobPanelHeight
// grid units with a knob in its centre, built from view, drawing and mouse
// components, whose value scales the stream from the module's input to its
// output. The knob is a dark disc of radius 5 with an arc of radius 4 that
// starts at 135 degrees and sweeps 270 degrees times the value. Dragging
// the pointer up raises the value by one per kKnobTravel grid units from
// 0.5 at the knob's centre, held to 0 to 1; the gain is the value.
//
// The value is the host parameter "Knob" of the plug-in's one program
// (a preset float, default 0.5): the chunk the host saves holds it, and
// the knob drawn and the gain follow the parameter, whether the drag, the
// host's set or a chunk moved it.
//
// The knob's drawing lies in a section of 10 x 10 units over the knob, so
// that a change of the value asks to repaint that box only: a view scale
// of factor max(value, 1), which is always 1, hears every change and asks
// for the repaint.

class CInst;
class CInstCustom;
class IModelEngine;

inline constexpr int kKnobPanelWidth = 40;
inline constexpr int kKnobPanelHeight = 30;
inline constexpr float kKnobTravel = 25.0f;
inline constexpr unsigned kKnobBody = 0xFF3C3C3C;
inline constexpr unsigned kKnobArc = 0xFFFFC800;

// Any engine: the editor's, or a test's stand-in.
void WireKnobExample(CInstCustom& module, IModelEngine& engine, CInst* in, CInst* out);
