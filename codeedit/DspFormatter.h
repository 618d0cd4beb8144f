#pragma once

// FormatDspCode: colours a text in the DSP code language with the
// translator's own grammar, so that a text is coloured exactly as far as
// it translates. GUI thread only: the colouring's parse state is
// process-wide.

#include "codeedit/ColourSpanList.h"
#include "platform/CString.h"

#include <vector>

// Appends the spans of the text (up to its first NUL) to spans, in the
// order the parse pushed them, offsets counted from the text's start; a
// later span wins where spans overlap. Returns -1 when the whole text
// parsed, else the offset where the parse stopped: the first character of
// the first declaration, statement or block that does not parse.
int FormatDspCode(CString text, std::vector<ColourSpan>& spans);
