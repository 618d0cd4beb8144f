#pragma once

// A pen's outline on cairo where the drawing library's own stroke falls
// short: cairo has one cap for both ends of a line and for the ends of its
// dashes, and centres the line on the outline. Here each figure of the
// path is flattened and drawn as its pieces (the dashes, or the whole
// figure), each with butt ends and the pen's join, and every end gets its
// own cap as a shape of its own: the pen's start and end caps at the ends
// of an open figure, the dash cap at the ends of the dashes within it.
// An inset pen draws a closed figure's outline inside it alone.
//
// The caps, for a pen w wide at an end P with the direction u out of the
// line and n across it (a quarter turn from u):
// - flat and no anchor: nothing; square: a w/2 deep rectangle beyond P
//   across the line's width; round: a disc of diameter w at P; triangle:
//   a triangle on the line's width with its tip w/2 beyond P;
// - the anchors, twice the pen wide and centred on P: a square with sides
//   along u and n, a disc, a diamond (corners w along u and n); the arrow
//   anchor: a triangle with its tip w beyond P and its base w behind it;
// - custom: the cap's paths in its own units of the pen's width times its
//   width scale, x across the line (along n) and y out of it (along u);
//   the fill path filled, the stroke path stroked the pen wide with the
//   cap's stroke join and its stroke caps at the ends of an open figure;
//   the line is shortened at that end by the base inset.
// Dash caps: round is the disc, triangle the triangle; flat nothing.
//
// Threads: those of the graphics that calls it.

#include "platform/GdiplusPen.h"

#include <vector>

struct _cairo;

namespace Gdiplus {

// The dash lengths of the pen (pen widths times width); empty when solid.
std::vector<double> PenDashLengths(const Pen& pen, double width);

// Whether the pen's outline needs DrawStrokeCoverage: its caps differ, a
// cap is one that cairo does not have, its dashes take a cap of their
// own, or it is inset.
bool NeedsOwnStroke(const Pen& pen);

// Draws the outline's coverage in opaque black into cr (a group the caller
// pushed and later uses as a mask with the pen's source).
void DrawStrokeCoverage(_cairo* cr, const Pen& pen, const GraphicsPath& path);

} // namespace Gdiplus
