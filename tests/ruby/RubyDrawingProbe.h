#pragma once

// What the drawing tests read of the drawing layer's objects behind Ruby
// values, kept apart from the test framework like RubyEval.h: a Ruby module
// QmDrawing whose methods answer the native settings as Arrays.

namespace qmtest {

// Defines the module QmDrawing once per process; its methods:
// pen(v): [dash style, start cap, end cap, dash cap, line join, alignment,
//          miter limit, transform m11, transform m22, custom start cap?,
//          custom end cap's width scale or nil] (nil for no Pen);
// trimming(v): the string format's trimming (nil for no StringFormat);
// line_cap(v): [base inset, stroke start cap, stroke end cap, stroke join,
//               fill path?, stroke path?] (nil for no CustomLineCap);
// brush(v): for a LinearGradientBrush ["linear", wrap mode, stops,
//           transform, [colour 1, colour 2], rectangle, angle scalable?,
//           last status]; for a PathGradientBrush ["path", wrap mode, stops,
//           transform, centre colour, surround colours, point count, centre
//           point, focus scales, last status]; for a TextureBrush
//           ["texture", wrap mode, transform, last status]; for a
//           HatchBrush ["hatch", style, foreground, background]; "solid"
//           for a Brush, nil for anything else. Stops: [blend factors,
//           blend positions, colours, colour positions]; transforms: m11,
//           m12, m21, m22, dx, dy; colours as ARGB Integers. Reading the
//           last status clears it.
void DefineDrawingProbe();

} // namespace qmtest
