#!/usr/bin/python3
"""Reference images of front panels in the plug-in's editor window.

The example schematic of QmhostEditTest (qmexample --panel 60,30 --zoom 4)
puts the schematic module at grid (10, 10) and its panel at (1, 1) on the
module's body, so the window shows the schematic area from schematic pixel
(11 * 4, 11 * 4) = (44, 44) on, 240 x 120 pixels. What an empty panel shows
is the schematic area: background 0xD7D7D7 with a grid line every zoom
pixels (0xCDCDCD), every fifth one counted from the schematic origin darker
(0xC0C0C0). A grid line at window position h lights the pixel column (row) h,
as a one-pixel line at h does where pixel centres lie on whole coordinates.
The images are written with numpy and zlib only.

empty-panel.png: the empty panel, the schematic area alone.

two-level-panel.png (QmhostEditTest's two-level panel): the outer panel has
the same place and size; a child module's panel of 20 x 12 units sits at
(10, 5) in it, so at window pixels [40, 120) x [20, 68), filled by the test
view in 0x3060C0. The click at window pixel (61, 41) is grid (5.25, 5.25)
in the inner panel; the view marks grid square (5, 5) of its own panel,
window pixels [60, 64) x [40, 44), in 0xFFD000.

Run from this folder:  /usr/bin/python3 make_panel_reference.py
"""

import struct
import zlib

import numpy as np

ZOOM = 4
OFFSET = 44
WIDTH, HEIGHT = 60 * ZOOM, 30 * ZOOM
AREA, LINE, FIFTH = 0xD7, 0xCD, 0xC0


def grid_pixels(length):
    """Pixel index -> grey of the line covering it (None for no line)."""
    lines = {}
    first = (OFFSET - 2) // ZOOM + 1
    for k in range(first, (OFFSET + length + 2) // ZOOM + 1):
        h = k * ZOOM - OFFSET
        darker = int(k + 0.1) % 5 == 0
        pixel = h
        if 0 <= pixel < length:
            lines[pixel] = FIFTH if darker else LINE
    return lines


def schematic_area():
    image = np.full((HEIGHT, WIDTH), AREA, dtype=np.uint8)
    columns, rows = grid_pixels(WIDTH), grid_pixels(HEIGHT)
    # Horizontal lines are drawn after the vertical ones and cover them.
    for x, grey in columns.items():
        image[:, x] = grey
    for y, grey in rows.items():
        image[y, :] = grey
    return np.repeat(image[:, :, None], 3, axis=2)


def chunk(tag, data):
    return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)


def write_png(path, rgb):
    raw = b"".join(b"\x00" + rgb[y].tobytes() for y in range(HEIGHT))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    open(path, "wb").write(png)


def fill(rgb, left, top, right, bottom, colour):
    rgb[top:bottom, left:right] = [(colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF]


write_png("empty-panel.png", schematic_area())

two_level = schematic_area()
fill(two_level, 40, 20, 120, 68, 0x3060C0)
fill(two_level, 60, 40, 64, 44, 0xFFD000)
write_png("two-level-panel.png", two_level)
