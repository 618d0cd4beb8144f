#!/usr/bin/python3
"""Reference image of the synth example's front panel after its drag.

The panel of qmexample --kind synth (SynthExample.h) is 84 x 27 grid units,
shown at zoom 8: 672 x 216 pixels, the window's whole picture, on a ground
of #282830. Knob k (0 to 4: Cutoff, Reso, Attack, Release, Volume) is
centred at grid (10 + 16k, 14): a #3c3c3c disc of radius 5 and a #ffc800
arc of radius 4, half a unit wide, from 135 degrees (clockwise from the
positive x axis, y pointing down) over 270 degrees times the value. The
knob's name is written in #dcdcdc and its readout in #ffc800, each centred
on a band 14 units wide around the knob and 3 units high, from y 3 and
from y 20.5, in Liberation Sans of 1.75 units. A line of text is as high
as the font's ascent plus descent (its hhea table) and centred on its band
by that height; the baseline lies an ascent below its top.

The values are program 0's ("Warm") with the cutoff dragged up by 6.25
units (50 pixels) from 0.55 to 0.8, a quarter of the knob's travel of 25:
20 Hz x 1000^0.8 = 5024 Hz. The SVG is rendered by rsvg-convert
(librsvg2-bin).

Run from this folder:  /usr/bin/python3 make_synth_panel_reference.py
"""

import math
import struct
import subprocess

ZOOM = 8.0
WIDTH, HEIGHT = 84, 27
TEXT_SIZE = 1.75
KNOBS = [("Cutoff", 0.8, "5024 Hz"), ("Reso", 0.2, "20 %"), ("Attack", 0.02, "20 ms"),
         ("Release", 0.3, "300 ms"), ("Volume", 0.5, "50 %")]


def line_height():
    """The ascent and the line's height of Liberation Sans, in ems."""
    path = subprocess.run(["fc-match", "Liberation Sans:regular", "-f", "%{file}"], check=True,
                          capture_output=True, text=True).stdout
    data = open(path, "rb").read()
    tables = {}
    for i in range(struct.unpack(">H", data[4:6])[0]):
        tag, _, offset, _ = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        tables[tag] = offset
    units = struct.unpack(">H", data[tables[b"head"] + 18:tables[b"head"] + 20])[0]
    ascender, descender = struct.unpack(">hh", data[tables[b"hhea"] + 4:tables[b"hhea"] + 8])
    return ascender / units, (ascender - descender) / units


def arc(cx, cy, r, start, sweep):
    a, b = math.radians(start), math.radians(start + sweep)
    large = 1 if sweep > 180 else 0
    return ('<path d="M%f,%f A%f,%f 0 %d 1 %f,%f" fill="none" stroke="#ffc800" stroke-width="%f"/>'
            % (cx + r * math.cos(a), cy + r * math.sin(a), r, r, large, cx + r * math.cos(b), cy + r * math.sin(b),
               0.5 * ZOOM))


def panel():
    ascent, height = line_height()
    size = TEXT_SIZE * ZOOM
    parts = ['<rect width="100%" height="100%" fill="#282830"/>']

    def text(string, cx, top, fill):
        baseline = top * ZOOM + (3 * ZOOM - height * size) / 2 + ascent * size
        parts.append('<text x="%f" y="%f" font-family="Liberation Sans" font-size="%f" text-anchor="middle" '
                     'fill="%s">%s</text>' % (cx * ZOOM, baseline, size, fill, string))

    for k, (name, value, readout) in enumerate(KNOBS):
        cx, cy = 10 + 16 * k, 14
        text(name, cx, 3, "#dcdcdc")
        parts.append('<circle cx="%f" cy="%f" r="%f" fill="#3c3c3c"/>' % (cx * ZOOM, cy * ZOOM, 5 * ZOOM))
        parts.append(arc(cx * ZOOM, cy * ZOOM, 4 * ZOOM, 135, 270 * value))
        text(readout, cx, 20.5, "#ffc800")
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d">%s</svg>'
            % (WIDTH * ZOOM, HEIGHT * ZOOM, "".join(parts)))


if __name__ == "__main__":
    subprocess.run(["rsvg-convert", "-o", "synth-panel-after-drag.png"], input=panel().encode(), check=True)
