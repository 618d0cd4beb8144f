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
//               fill path?, stroke path?] (nil for no CustomLineCap).
void DefineDrawingProbe();

} // namespace qmtest
