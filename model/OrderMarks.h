#pragma once

// The order marks at one end of a wire: one short tick per earlier link at
// that connector, stepping away from the end along the wire, so that the
// connector's link order can be read off the wires.

#include "platform/Gdiplus.h"

// Draws count ticks with pen along the unit direction from end, tick j
// (from 0) running from distance t to t - 1 + zoom / 3, where t = (zoom / 10
// + zoom / 3) j + 1 + start. Only the ticks that meet what g can still
// reach are drawn, so a link among thousands at its connector costs what its
// drawing shows. The first kSeparateTicks of those are drawn one by one, as
// a few ticks that can be counted must look; the rest, which nobody counts,
// are stroked together as one path (runs of ticks that overlap, at zoom 1,
// as one line each), so that a wire costs one stroke for them however many
// there are. Stroked together they cover the same pixels within a few
// levels of shade: a pixel two of them share takes their joint coverage
// once instead of each one's in turn, and slanted edges round a little
// differently.
void DrawOrderMarks(Gdiplus::Graphics& g, const Gdiplus::Pen& pen, const PointF& end, const PointF& direction,
                    int count, float zoom, float start);

// The ticks in view drawn one by one before the rest are stroked together.
constexpr int kSeparateTicks = 32;
