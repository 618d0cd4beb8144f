#!/usr/bin/python3
"""The Ruby component's body in the schematic, drawn independently with numpy.

The scene: a component without connectors, code area 20 x 10 grid units,
status pane 6 high, drawn at grid position (1, 1) at zoom 16 on white with
shadows and anti-aliasing. Every shape is rasterised by sampling each pixel
on an 8 x 8 grid and composited in drawing order. Where text is drawn (the
status message and the tab's label) and inside the code view the care
channel is 0: those pixels are checked on their own.

Usage: ruby_body_reference.py OUTPUT on|off
OUTPUT gets WIDTH x HEIGHT pixels of 4 bytes each: red, green, blue, care.
"""

import sys

import numpy as np

WIDTH, HEIGHT = 400, 200
Z = 16.0
X, Y = 1.0, 1.0
W, H, S = 20.0, 10.0, 6.0
SAMPLES = 8

body = (0x60, 0x60, 0x60) if sys.argv[2] == "off" else (0x60, 0x00, 0x00)
white = (255, 255, 255)
image = np.full((HEIGHT, WIDTH, 3), 255.0)
care = np.ones((HEIGHT, WIDTH), dtype=np.uint8)


def paint(bounds, inside, colour, alpha=1.0, clip=None):
    """Composites a shape given by inside(xs, ys) over the pixels in bounds."""
    x0, y0, x1, y1 = bounds
    if clip:
        x0, y0 = max(x0, clip[0]), max(y0, clip[1])
        x1, y1 = min(x1, clip[2]), min(y1, clip[3])
    c0, r0 = max(int(np.floor(x0)), 0), max(int(np.floor(y0)), 0)
    c1, r1 = min(int(np.ceil(x1)), WIDTH), min(int(np.ceil(y1)), HEIGHT)
    if c1 <= c0 or r1 <= r0:
        return
    offsets = (np.arange(SAMPLES) + 0.5) / SAMPLES
    xs = (np.arange(c0, c1)[:, None] + offsets[None, :]).reshape(-1)
    ys = (np.arange(r0, r1)[:, None] + offsets[None, :]).reshape(-1)
    gx, gy = np.meshgrid(xs, ys)
    hit = inside(gx, gy)
    if clip:
        hit &= (gx >= clip[0]) & (gx < clip[2]) & (gy >= clip[1]) & (gy < clip[3])
    coverage = hit.reshape(r1 - r0, SAMPLES, c1 - c0, SAMPLES).mean(axis=(1, 3)) * alpha
    region = image[r0:r1, c0:c1]
    region[:] = region * (1 - coverage[..., None]) + np.array(colour) * coverage[..., None]


def rect(x, y, w, h, colour, alpha=1.0, clip=None):
    paint((x, y, x + w, y + h), lambda gx, gy: (gx >= x) & (gx < x + w) & (gy >= y) & (gy < y + h), colour, alpha,
          clip)


def ring(x, y, w, h, width, colour):
    """A rectangle's outline, the pen centred on its edges."""
    half = width / 2

    def inside(gx, gy):
        outer = (gx >= x - half) & (gx < x + w + half) & (gy >= y - half) & (gy < y + h + half)
        inner = (gx >= x + half) & (gx < x + w - half) & (gy >= y + half) & (gy < y + h - half)
        return outer & ~inner

    paint((x - half, y - half, x + w + half, y + h + half), inside, colour)


def segment_distance(gx, gy, points):
    best = np.full(gx.shape, np.inf)
    for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
        dx, dy = bx - ax, by - ay
        t = np.clip(((gx - ax) * dx + (gy - ay) * dy) / max(dx * dx + dy * dy, 1e-12), 0, 1)
        best = np.minimum(best, np.hypot(gx - ax - t * dx, gy - ay - t * dy))
    return best


def polygon_inside(gx, gy, points):
    inside = np.zeros(gx.shape, dtype=bool)
    for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
        crosses = (ay > gy) != (by > gy)
        with np.errstate(divide="ignore", invalid="ignore"):
            at = ax + (gy - ay) * (bx - ax) / (by - ay)
        inside ^= crosses & (gx < at)
    return inside


px, py = X * Z, Y * Z
body_rect = (px, (Y - 0.4) * Z, (W + 2) * Z, (H + 0.8) * Z)

# Shadow, body and code area.
rect(body_rect[0] + 0.4 * Z, body_rect[1] + 0.4 * Z, body_rect[2], body_rect[3], (128, 128, 128), 128 / 255)
rect(*body_rect, body)
rect((X + 1) * Z, Y * Z, W * Z, H * Z, white)

# Status pane: the divider (2 pixels wider each side) and its seven grips.
top = (Y + H - S) * Z
divider = ((X + 1) * Z - 2, top, W * Z + 4, 0.5 * Z)
rect(*divider, body)
d = Z / 8
middle = divider[0] + divider[2] / 2
for k in range(1, 8):
    rect(middle + (2 * k - 5.5) * d, top + 0.25 * Z - d / 2, d, d, white)

# The ON/OFF tab, clipped to the code area's bottom strip.
right, bottom = (X + 1 + W) * Z, (Y + H) * Z
arc_left = (X + W) * Z - 2.125 * Z
centre = (arc_left + 1.5 * Z, bottom - 0.5 * Z)
radius = 1.5 * Z
outline = [(right + d, bottom + d), (right + d, bottom - 2 * Z)]
for a in np.linspace(-np.pi / 2, -np.pi, 65):
    outline.append((centre[0] + radius * np.cos(a), centre[1] + radius * np.sin(a)))
outline.append((arc_left, bottom + d))
clip = ((X + 1) * Z, bottom - 2 * Z, (X + 1) * Z + W * Z + 1, bottom - 2 * Z + 3 * Z)
tab_bounds = (arc_left - Z, bottom - 3 * Z, right + Z, bottom + Z)
paint(tab_bounds, lambda gx, gy: polygon_inside(gx, gy, outline) | (segment_distance(gx, gy, outline) <= 0.1 * Z),
      body, clip=clip)

# The snippets button hanging from the top edge, with its plus sign.
b = ((W - 2.1 + X) * Z, (-0.375 + Y) * Z, 1.6 * Z, 1.6 * Z)
r = 0.8 * b[2] / 2


def round_rect(gx, gy):
    x0, y0, x1, y1 = b[0], b[1], b[0] + b[2], b[1] + b[3]
    cx = np.clip(gx, x0 + r, x1 - r)
    cy = np.clip(gy, y0 + r, y1 - r)
    return (gx >= x0) & (gx < x1) & (gy >= y0) & (gy < y1) & (np.hypot(gx - cx, gy - cy) <= r)


paint((b[0], b[1], b[0] + b[2], b[1] + b[3]), round_rect, body)
rect(b[0], b[1], b[2], b[3] / 2, body)
h = b[2] / 2
rect(b[0] + h - d, b[1] + h / 2, 2 * d, h, white)
rect(b[0] + h / 2, b[1] + h - d, h, 2 * d, white)

# The connector boxes below the (absent) last pins.
for bx in (X - 0.5, X + W + 1.5):
    box = (bx * Z, (Y + 0.25) * Z, 1.125 * Z - d, Z - 2 * d)
    rect(*box, body)
    ring(*box, d, (0x96, 0x64, 0x64))
    for k in (1.5, 3.5, 5.5):
        for j in (1.5, 3.5):
            rect(box[0] + k * d, box[1] + j * d, d, d, white)


def ignore(x0, y0, x1, y1):
    care[int(np.floor(y0)):int(np.ceil(y1)), int(np.floor(x0)):int(np.ceil(x1))] = 0


# The code view (the display editor's own drawing), the status message
# centred in the status text area, and the tab's label.
ignore((X + 1) * Z, Y * Z, (X + 1 + W) * Z, (Y + H - S) * Z)
status_middle = ((X + 1 + W / 2) * Z, (Y + H - S + 0.5 + (S - 0.5) / 2) * Z)
ignore(status_middle[0] - 110, status_middle[1] - 18, status_middle[0] + 110, status_middle[1] + 18)
ignore(arc_left - 0.25 * Z, bottom - 1.625 * Z, arc_left + 3.875 * Z, bottom + 0.375 * Z)

out = np.dstack([np.clip(np.rint(image), 0, 255).astype(np.uint8), care * 255])
with open(sys.argv[1], "wb") as f:
    f.write(out.astype(np.uint8).tobytes())
