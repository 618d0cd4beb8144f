#pragma once

// The colours that the two code colourings give the parts of a text.

#include "codeedit/ColourSpanList.h"

namespace syntaxcolour {

constexpr DWORD kGrey = SpanColour(128, 128, 128);
constexpr DWORD kBlue = SpanColour(0, 0, 255);
constexpr DWORD kGreen = SpanColour(0, 128, 0);
constexpr DWORD kMagenta = SpanColour(255, 0, 255);
constexpr DWORD kOlive = SpanColour(128, 128, 0);
constexpr DWORD kKhaki = SpanColour(180, 180, 140);
constexpr DWORD kDarkRed = SpanColour(128, 0, 0);
constexpr DWORD kTeal = SpanColour(0, 150, 150);

} // namespace syntaxcolour
