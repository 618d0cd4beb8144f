#pragma once

// FormatAsmCode: colours a text in the assembly language with the
// assembler's own grammar, so that a text is coloured exactly as far as it
// assembles. GUI thread only: the colouring's parse state is process-wide.

#include "codeedit/ColourSpanList.h"
#include "platform/CString.h"

#include <vector>

// Appends the spans of the text (up to its first NUL) to spans, in the
// order the parse pushed them, offsets counted from the text's start; a
// later span wins where spans overlap. Returns -1 when the whole text
// parsed; else writes "ASM Code Error near: " and the rest of the text
// from where the parse stopped to the debugger output, as the assembler
// does, and returns that offset.
int FormatAsmCode(CString text, std::vector<ColourSpan>& spans);
