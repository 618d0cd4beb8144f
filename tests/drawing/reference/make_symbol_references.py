#!/usr/bin/python3
"""Reference images of the hand-built symbol of SymbolRenderTest.cpp.

The geometry is written down here from the symbol pieces' rules (grid units,
offset (1, 1), shadow offset 0.4), not taken from the program: a rounded
body and title bar with corners of half a grid unit radius, a red badge
ellipse with "32", pin tabs with a half-circle end, text centred vertically
in its layout box (line height = font ascent + descent, from the font file)
with a sixth of the em of padding at the near and far ends, clipped to its
layout rectangle. The SVG is rendered by rsvg-convert (librsvg2-bin).

Run from this folder:  /usr/bin/python3 make_symbol_references.py
"""

import subprocess

from font_metrics import font_metrics

FONT_FAMILY = "Liberation Sans"
OFFSET = 1.0
SHADOW = 0.4
TEXT_SIZE = 1.1


ASCENT, DESCENT = font_metrics(FONT_FAMILY)


def colour(argb):
    return "#%06x" % (argb & 0xFFFFFF), ((argb >> 24) & 0xFF) / 255.0


class Svg:
    def __init__(self, width, height, zoom):
        self.z = zoom
        self.parts = []
        self.clips = 0
        self.width, self.height = width, height

    def fill(self, shape, argb):
        c, a = colour(argb)
        self.parts.append(shape.replace("/>", ' fill="%s" fill-opacity="%.6f"/>' % (c, a)))

    def round_rect(self, x, y, w, h, argb):
        z = self.z
        self.fill('<rect x="%f" y="%f" width="%f" height="%f" rx="%f" ry="%f"/>'
                  % (x * z, y * z, w * z, h * z, z / 2, z / 2), argb)

    def ellipse(self, x, y, w, h, argb):
        z = self.z
        self.fill('<ellipse cx="%f" cy="%f" rx="%f" ry="%f"/>'
                  % ((x + w / 2) * z, (y + h / 2) * z, w / 2 * z, h / 2 * z), argb)

    def tab(self, x, y, w, h, argb, input_side):
        z = self.z
        x, y, w, k = x * z, y * z, w * z, h * z
        if input_side:  # round right end
            d = "M%f,%f H%f A%f,%f 0 0 1 %f,%f H%f Z" % (x, y, x + w - k / 2, k / 2, k / 2, x + w - k / 2, y + k, x)
        else:  # round left end
            d = "M%f,%f H%f V%f H%f A%f,%f 0 0 1 %f,%f Z" % (x + k / 2, y, x + w, y + k, x + k / 2, k / 2, k / 2,
                                                            x + k / 2, y)
        self.fill('<path d="%s"/>' % d, argb)

    def text(self, string, rect, align, argb, size=TEXT_SIZE):
        """rect (grid units) with width and height 0 aligns about its x, y."""
        z = self.z
        s = size * z
        x, y, w, h = (v * z for v in rect)
        line = (ASCENT + DESCENT) * s
        pad = s / 6
        top = y + (h - line) / 2 if h > 0 else y - line / 2
        anchor = {"near": "start", "centre": "middle", "far": "end"}[align]
        if w > 0:
            tx = {"near": x + pad, "centre": x + w / 2, "far": x + w - pad}[align]
        else:
            tx = x
        clip = ""
        if w > 0 and h > 0:
            self.clips += 1
            self.parts.append('<clipPath id="c%d"><rect x="%f" y="%f" width="%f" height="%f"/></clipPath>'
                              % (self.clips, x, y, w, h))
            clip = ' clip-path="url(#c%d)"' % self.clips
        c, a = colour(argb)
        self.parts.append('<text x="%f" y="%f" font-family="%s" font-size="%f" text-anchor="%s" fill="%s" '
                          'fill-opacity="%.6f"%s>%s</text>'
                          % (tx, top + ASCENT * s, FONT_FAMILY, s, anchor, c, a, clip, string))

    def write(self, name):
        z = self.z
        svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d">'
               '<rect width="100%%" height="100%%" fill="#ffffff"/>%s</svg>'
               % (self.width, self.height, "".join(self.parts)))
        subprocess.run(["rsvg-convert", "-o", name], input=svg.encode(), check=True)


def symbol(zoom, width, height, name):
    svg = Svg(width, height, zoom)
    o = OFFSET

    def pieces():
        # Title bar, badge and its "32", title text (width 12, not moved:
        # the title is far wider than its text).
        svg.round_rect(o, o, 12, 1.5, 0xFFFFFFFF)
        svg.ellipse(o + 0.2, o + 0.15, 2, 1.2, 0xFFA40000)
        svg.text("32", (o + 1.2, o + 0.75 + 0.125, 0, 0), "centre", 0xFFFFFFFF)
        svg.text("Mixer", (o, o + 0.11, 12, 1.5), "centre", 0xFF000000)
        # Pin labels: input names 1.25 inside the square end, 1.75 narrower;
        # the output name ends 1.25 short of the right edge.
        for row, text in ((0, "Left"), (1, "Right")):
            y = 2 * row + 2.2
            svg.tab(o, o + y, 5, 1.6, 0xFF808080, True)
            svg.text(text, (o + 1.25, o + y + 0.11, 5 - 1.75, 1.6), "near", 0xFFFFFFFF)
        svg.tab(o + 7, o + 2.2, 5, 1.6, 0xFF808080, False)
        svg.text("Out", (o + 7 - 1.25, o + 2.2 + 0.11, 5, 1.6), "far", 0xFFFFFFFF)
        # The input group label over row 2: half-transparent tab, text far, 0.5 short.
        svg.tab(o, o + 6.2, 7, 1.6, 0x80808080, True)
        svg.text("Gain", (o, o + 6.2 + 0.11, 7 - 0.5, 1.6), "far", 0x80FFFFFF)

    # Shadow pass: the body's shadow, every other piece painted.
    svg.round_rect(o + SHADOW, o + SHADOW, 12, 9, 0x7F808080)
    pieces()
    # Normal pass.
    svg.round_rect(o, o, 12, 9, 0xFF606060)
    pieces()
    svg.write(name)


for zoom, width, height in ((1, 14, 11), (2.5, 35, 28), (10, 140, 110)):
    symbol(zoom, width, height, "symbol-zoom-%g.png" % zoom)
