#pragma once

// The text forms of values: how the edit box shows a number, a boolean or a
// MIDI message, and how a text is read as a number, an area, a colour, the
// parts of a pen, a font or a string format, or an array. Components that
// show or read such texts use these.

#include "engine/TextUtils.h"
#include "model/MidiMessage.h"
#include "platform/CString.h"
#include "platform/GdiplusTypes.h"

#include <optional>
#include <vector>

namespace ValueText {

// "%g", or "%.8g" with "Display exact floats" on.
CString FormatFloat(float value);
CString FormatBoolean(bool value);

// Real reading: leading white space allowed, no number gives 0.
float ReadReal(const CString& text);
// Integer reading: leading white space and a sign allowed, no number gives
// 0; values beyond the 32-bit range saturate.
int ReadInteger(const CString& text);

// A formula of the math evaluator (operators, functions and the constants
// pi and e; no variables), with constant parts folded. Nothing when the
// text does not compile: an unknown name fails.
std::optional<double> EvaluateExpression(const CString& text);

// Trimmed, "\r\n" as a separator, cut at every comma, every item trimmed;
// empty items stay. An empty text gives no items.
CStringVector SplitList(const CString& text);

// x, y, width, height separated by commas; missing fields before the last
// one are 0, and the last text present is the height.
RectF ParseArea(const CString& text);

// "(a:r:g:b)" or a colour name; anything else is opaque white.
Gdiplus::Color ParseColour(const CString& text);

struct PenForm {
    std::optional<Gdiplus::Color> colour; // none: keep the previous colour
    float width;
    int dashStyle;
};
// colour, width, dash style; the width is scaled.
PenForm ParsePen(const CString& text, float scale);

struct FontForm {
    CString family = "Arial";
    float size = 1.0f;
    int style = 0;
};
// family, size, style (a number or the words bold, italic, underline, strike).
FontForm ParseFont(const CString& text);

struct StringFormatForm {
    int flags = 0;
    int alignment = 0;
    int lineAlignment = 0;
};
// flags, alignment, line alignment, each a number or words.
StringFormatForm ParseStringFormat(const CString& text);

// The text of a note, controller, program, aftertouch or pitch-bend
// message; nothing for other messages.
std::optional<CString> FormatMidi(const CMidiMessage& message);

} // namespace ValueText
