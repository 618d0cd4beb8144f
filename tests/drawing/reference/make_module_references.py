#!/usr/bin/python3
"""Reference images of the modules of ModuleDrawingTest.cpp.

The geometry is written down here from the rules of module drawing, not
taken from the program: a half-transparent grey rounded body (corner
diameter one grid unit), one row per port with its label in a grey tab
(rounded at its inner end; the left text 0.4 grid units into its tab, the
right text right-aligned and 0.7 into its tab, both 0.185 below the tab's
top), the connector icons of unlinked ports (a dark circle with a lighter
ring), and for a module in error the red badge at the bottom left with
"! Error Inside Module" (or "!" in a body narrower than 15 units), clipped
to the body, and a red hatched frame. Text widths are the advance widths
of the font file (its cmap and hmtx tables) plus a sixth of the em at each
end; text sits at the top of its box, the line box being the font's ascent
plus descent. The SVG is rendered by rsvg-convert (librsvg2-bin).

Run from this folder:  /usr/bin/python3 make_module_references.py
"""

import math
import struct
import subprocess

ZOOM = 8.0
BACKGROUND = "#d8d8d8"
LABEL_SIZE = 1.1


class Face:
    def __init__(self, style):
        path = subprocess.run(["fc-match", "Liberation Sans:" + style, "-f", "%{file}"], check=True,
                              capture_output=True, text=True).stdout
        self.data = data = open(path, "rb").read()
        count = struct.unpack(">H", data[4:6])[0]
        self.tables = {}
        for i in range(count):
            tag, _, offset, _ = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
            self.tables[tag] = offset
        head = self.tables[b"head"]
        self.units = struct.unpack(">H", data[head + 18:head + 20])[0]
        hhea = self.tables[b"hhea"]
        ascender, descender = struct.unpack(">hh", data[hhea + 4:hhea + 8])
        self.ascent, self.descent = ascender / self.units, -descender / self.units
        self.metrics = struct.unpack(">H", data[hhea + 34:hhea + 36])[0]
        self.cmap = self.read_cmap()

    def read_cmap(self):
        data, base = self.data, self.tables[b"cmap"]
        count = struct.unpack(">H", data[base + 2:base + 4])[0]
        for i in range(count):
            platform, encoding, offset = struct.unpack(">HHI", data[base + 4 + 8 * i:base + 12 + 8 * i])
            table = base + offset
            if struct.unpack(">H", data[table:table + 2])[0] == 4 and platform in (0, 3):
                break
        segments = struct.unpack(">H", data[table + 6:table + 8])[0] // 2
        ends = struct.unpack(">%dH" % segments, data[table + 14:table + 14 + 2 * segments])
        at = table + 16 + 2 * segments
        starts = struct.unpack(">%dH" % segments, data[at:at + 2 * segments])
        deltas = struct.unpack(">%dh" % segments, data[at + 2 * segments:at + 4 * segments])
        ranges_at = at + 4 * segments
        ranges = struct.unpack(">%dH" % segments, data[ranges_at:ranges_at + 2 * segments])
        mapping = {}
        for s in range(segments):
            for code in range(starts[s], min(ends[s], 0x7F) + 1):
                if ranges[s] == 0:
                    glyph = (code + deltas[s]) & 0xFFFF
                else:
                    where = ranges_at + 2 * s + ranges[s] + 2 * (code - starts[s])
                    glyph = struct.unpack(">H", data[where:where + 2])[0]
                    if glyph:
                        glyph = (glyph + deltas[s]) & 0xFFFF
                mapping[chr(code)] = glyph
        return mapping

    def advance(self, glyph):
        hmtx = self.tables[b"hmtx"]
        index = min(glyph, self.metrics - 1)
        return struct.unpack(">H", self.data[hmtx + 4 * index:hmtx + 4 * index + 2])[0] / self.units

    def width(self, text, size):
        """The measured width: the advances plus a sixth of the em at each end."""
        return sum(self.advance(self.cmap[c]) for c in text) * size + size / 3


REGULAR, BOLD = Face("regular"), Face("bold")


def colour(argb):
    return "#%06x" % (argb & 0xFFFFFF), ((argb >> 24) & 0xFF) / 255.0


class Svg:
    def __init__(self, width, height):
        self.parts = []
        self.defs = []
        self.width, self.height = width, height

    def add(self, element, argb, attribute="fill"):
        c, a = colour(argb)
        self.parts.append(element.replace("/>", ' %s="%s" %s-opacity="%.6f"/>' % (attribute, c, attribute, a), 1))

    def round_rect(self, x, y, w, h, d, argb):
        self.add('<rect x="%f" y="%f" width="%f" height="%f" rx="%f" ry="%f"/>' % (x, y, w, h, d / 2, d / 2), argb)

    def text(self, string, x, y, size, face, argb, bold=False, clip=None):
        """Near and top: the text starts a sixth of the em right of x."""
        c, a = colour(argb)
        clip_attribute = ' clip-path="url(#%s)"' % clip if clip else ""
        self.parts.append('<text x="%f" y="%f" font-family="Liberation Sans" font-weight="%s" font-size="%f" '
                          'fill="%s" fill-opacity="%.6f"%s>%s</text>'
                          % (x + size / 6, y + face.ascent * size, "bold" if bold else "normal", size, c, a,
                             clip_attribute, string))

    def write(self, name):
        svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d"><defs>%s</defs>'
               '<rect width="100%%" height="100%%" fill="%s"/>%s</svg>'
               % (self.width, self.height, "".join(self.defs), BACKGROUND, "".join(self.parts)))
        subprocess.run(["rsvg-convert", "-o", name], input=svg.encode(), check=True)


def tab(svg, x, y, w, h, round_right, z):
    d = min(z, w, h)
    r = d / 2
    if round_right:
        path = "M%f,%f H%f A%f,%f 0 0 1 %f,%f V%f A%f,%f 0 0 1 %f,%f H%f Z" % (
            x, y, x + w - r, r, r, x + w, y + r, y + h - r, r, r, x + w - r, y + h, x)
    else:
        path = "M%f,%f A%f,%f 0 0 1 %f,%f H%f V%f H%f A%f,%f 0 0 1 %f,%f Z" % (
            x, y + r, r, r, x + r, y, x + w, y + h, x + r, r, r, x, y + h - r)
    svg.add('<path d="%s"/>' % path, 0xFF8C8C8C)


def icon(svg, cx, cy, z):
    """An unlinked port: the circle frame in the colours of untyped streams."""
    svg.add('<circle cx="%f" cy="%f" r="%f"/>' % (cx, cy, 0.9 * z), 0xFF404040)
    svg.add('<circle cx="%f" cy="%f" r="%f" fill="none" stroke-width="%f"/>' % (cx, cy, 0.9 * z, 0.3 * z),
            0xFF787878, "stroke")


def hatch_frame(svg, x, y, w, h, z, argb):
    """The rounded frame, a quarter unit wide, painted with an 8 x 8 texture
    of diagonal stripes, one texel per eighth of a unit."""
    texel = z / 8
    c, a = colour(argb)
    cells = "".join('<rect x="%f" y="%f" width="%f" height="%f" fill="%s" fill-opacity="%.6f"/>'
                    % (i * texel, j * texel, texel, texel, c, a)
                    for j in range(8) for i in range(8) if (i + j) % 8 < 3)
    svg.defs.append('<pattern id="hatch" patternUnits="userSpaceOnUse" width="%f" height="%f">%s</pattern>'
                    % (z, z, cells))
    svg.parts.append('<rect x="%f" y="%f" width="%f" height="%f" rx="%f" ry="%f" fill="none" stroke="url(#hatch)" '
                     'stroke-width="%f"/>' % (x, y, w, h, z / 2, z / 2, z / 4))


def module(name, width, error, position=(2, 1), inputs=("In", "Gain", "<0>"), outputs=("Out",)):
    z = ZOOM
    rows = max(len(inputs), len(outputs))
    height = rows * 2 + 2
    svg = Svg(int((position[0] + width + 1) * z), int((position[1] + height + 1) * z))
    bx, by, bw, bh = (position[0] - 1) * z, position[1] * z, width * z, height * z
    svg.round_rect(bx, by, bw, bh, z, 0x80808080)

    size = LABEL_SIZE * z
    for i in range(rows):
        left = inputs[i] if i < len(inputs) else ""
        right = outputs[i] if i < len(outputs) else ""
        if left == "<0>":
            left = ""
        if not left and not right:
            continue
        has_output = i < len(outputs)
        lx, ly = bx + 0.7 * z, by + (2 * i + 1.2) * z
        lw_box = bw - 2.5 * z if has_output else bw - 1.5 * z
        lh = 1.6 * z
        measured = 0.0
        if left:
            measured = REGULAR.width(left, size)
            tab(svg, lx, ly, measured + 0.8 * z, lh, True, z)
            svg.text(left, lx + 0.4 * z, ly + 0.185 * z, size, REGULAR, 0xFFFFFFFF)
        room = lw_box - (measured + 0.35 * z)
        if room >= 1 and right:
            start = lx + measured + 0.35 * z + 0.7 * z
            box = room - 0.8 * z
            rw = REGULAR.width(right, size)
            x = start + math.floor(max(0.0, box - rw) * 8) / 8
            tab(svg, x, ly, max(rw + 1.1 * z, bx + bw - 0.7 * z - x), lh, False, z)
            svg.text(right, x + 0.7 * z, ly + 0.185 * z, size, REGULAR, 0xFFFFFFFF)

    if error:
        narrow = width < 15
        b = 0.25 * z if narrow else 12 * z
        bottom = by + bh
        svg.defs.append('<clipPath id="body"><rect x="%f" y="%f" width="%f" height="%f"/></clipPath>'
                        % (bx, by, bw, bh))
        # Arc from the bottom to the left of the 2-unit box, on to the top of
        # the 3-unit box, its quarter to the right, down to the bottom edge.
        path = ("M%f,%f A%f,%f 0 0 1 %f,%f L%f,%f L%f,%f A%f,%f 0 0 1 %f,%f L%f,%f Z"
                % (bx + z, bottom, z, z, bx, bottom - z, bx + b, bottom - 2 * z,
                   bx + b + 0.5 * z, bottom - 2 * z, 1.5 * z, 1.5 * z, bx + b + 2 * z, bottom - 0.5 * z,
                   bx + b + 2 * z, bottom))
        c, a = colour(0xFFA01414)
        o, oa = colour(0xC4FFFFFF)
        svg.parts.append('<g clip-path="url(#body)"><path d="%s" fill="%s" fill-opacity="%.6f" stroke="%s" '
                         'stroke-opacity="%.6f" stroke-width="%f"/></g>' % (path, c, a, o, oa, 0.2 * z))
        svg.text("!" if narrow else "! Error Inside Module", bx + 0.75 * z, bottom - 1.625 * z, size, BOLD,
                 0xFFFFFFFF, True, "body")
        s = 0.125 * z
        hatch_frame(svg, bx + s, by + s, bw - 2 * s, bh - 2 * s, z, 0xFFDC1414)

    for i in range(len(inputs)):
        icon(svg, (position[0] - 1) * z, (position[1] + 2 * i + 2) * z, z)
    for i in range(len(outputs)):
        icon(svg, (position[0] + width - 1) * z, (position[1] + 2 * i + 2) * z, z)
    svg.write(name)


module("module-ports.png", 10, False)
module("module-error-15.png", 15, True)
module("module-error-14.png", 14, True)
