#!/usr/bin/python3
"""Reference image of the Ruby slider example's panel after its drag.

The panel of qmexample --kind rubyslider (RubySliderExample.h) is 40 x 12
grid units, shown at zoom 8: 320 x 96 pixels, the window's whole picture.
After the slider is dragged from its knob (grid x 20) to grid x 29, its
value is (29 - 2) / 36 = 0.75, so the track's gradient part covers grid
x 2 to 29 and the rest 29 to 38 (y 5 to 7), and the knob covers x 28.5 to
29.5 (y 3 to 9). A grid rectangle covers the pixels from x * 8 up to
(x + w) * 8.

The gradient runs along the whole track, from pixel x 16 (the low colour)
to 304 (the high colour); the pixel whose centre lies at x + 0.5 takes
t = (x + 0.5 - 16) / 288 of the way, each channel rounded to the nearest
integer. The drawing library interpolates in fixed point, so the test
allows a difference of 2 in each channel of every pixel.

Written with numpy and zlib only. Run from this folder:
    /usr/bin/python3 make_ruby_slider_reference.py
"""

import struct
import zlib

import numpy as np

ZOOM = 8
WIDTH, HEIGHT = 40 * ZOOM, 12 * ZOOM
BACKGROUND = (0x28, 0x28, 0x30)
LOW, HIGH = (0x1E, 0x3C, 0xC8), (0xFF, 0xC8, 0x00)
REST = (0x46, 0x46, 0x46)
KNOB = (0xFF, 0xFF, 0xFF)
VALUE = 0.75


def fill(image, x, y, w, h, colour):
    image[int(y * ZOOM):int((y + h) * ZOOM), int(x * ZOOM):int((x + w) * ZOOM)] = colour


def slider():
    image = np.zeros((HEIGHT, WIDTH, 3), dtype=np.uint8)
    image[:, :] = BACKGROUND
    filled = 36 * VALUE
    low, high = np.array(LOW, dtype=float), np.array(HIGH, dtype=float)
    for x in range(2 * ZOOM, int((2 + filled) * ZOOM)):
        t = (x + 0.5 - 2 * ZOOM) / (36 * ZOOM)
        image[5 * ZOOM:7 * ZOOM, x] = np.floor(low + (high - low) * t + 0.5).astype(np.uint8)
    fill(image, 2 + filled, 5, 36 - filled, 2, REST)
    fill(image, 1.5 + filled, 3, 1, 6, KNOB)
    return image


def png(image):
    height, width, _ = image.shape
    rows = b"".join(b"\x00" + image[y].tobytes() for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


if __name__ == "__main__":
    with open("ruby-slider-after-drag.png", "wb") as out:
        out.write(png(slider()))
