#!/usr/bin/python3
"""Reference image of the toolbox entry icons of ToolboxItemTest.cpp.

Written down from the icons' definitions, not taken from the program. The
star in (x, y, w, h), centre (cx, cy): the points (cx, y),
(x + w, cy - h/8), (cx + 0.325 w, y + h), (cx - 0.325 w, y + h),
(x, cy - h/8), each followed by the inner corner where the line from it to
the point two further on crosses the line from the next point to the point
four further on (numpy solves the two lines); filled, then outlined with a
pen max(1, h/12) wide, round joins. The tag: the polygon (x + .55w, y),
(x + w, y + .45h), (x + .45w, y + h), (x, y + h), (x, y + .55h) filled
except for the hole, the ellipse (x + .18w, y + .64h, .18w, .18h); both
outlines with a pen max(1, h/12), round joins.

Scene on opaque 404040: the star gold (FAF500) outlined B4A000 at
(4, 4, 48, 48); the tag white outlined A0A0A0 at (60, 4, 48, 48). Rendered
by rsvg-convert (librsvg2-bin).

Run from this folder:  /usr/bin/python3 make_toolbox_icon_references.py
"""

import subprocess

import numpy as np


def crossing(a, b, c, d):
    a, b, c, d = map(np.array, (a, b, c, d))
    t, _ = np.linalg.solve(np.column_stack((b - a, c - d)), c - a)
    return a + t * (b - a)


def star(x, y, w, h):
    cx, cy = x + w / 2, y + h / 2
    tips = [(cx, y), (x + w, cy - h / 8), (cx + 0.325 * w, y + h), (cx - 0.325 * w, y + h), (x, cy - h / 8)]
    points = []
    for i in range(5):
        points.append(tips[i])
        points.append(tuple(crossing(tips[i], tips[(i + 2) % 5], tips[(i + 1) % 5], tips[(i + 4) % 5])))
    path = " ".join("%f,%f" % p for p in points)
    return ('<polygon points="%s" fill="#faf500" stroke="#b4a000" stroke-width="%f" stroke-linejoin="round"/>'
            % (path, max(1, h / 12)))


def tag(x, y, w, h):
    outline = [(x + .55 * w, y), (x + w, y + .45 * h), (x + .45 * w, y + h), (x, y + h), (x, y + .55 * h)]
    path = " ".join("%f,%f" % p for p in outline)
    rx, ry = .09 * w, .09 * h
    hx, hy = x + .18 * w + rx, y + .64 * h + ry
    pen = max(1, h / 12)
    # The fill is the polygon less the hole (even-odd), the outlines over it.
    hole = "M%f,%f a%f,%f 0 1 0 %f,0 a%f,%f 0 1 0 %f,0 Z" % (hx - rx, hy, rx, ry, 2 * rx, rx, ry, -2 * rx)
    return ('<path d="M%s Z %s" fill="#ffffff" fill-rule="evenodd"/>'
            '<polygon points="%s" fill="none" stroke="#a0a0a0" stroke-width="%f" stroke-linejoin="round"/>'
            '<ellipse cx="%f" cy="%f" rx="%f" ry="%f" fill="none" stroke="#a0a0a0" stroke-width="%f"/>'
            % (path.replace(" ", " L"), hole, path, pen, hx, hy, rx, ry, pen))


svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="112" height="56">'
       '<rect width="100%%" height="100%%" fill="#404040"/>%s%s</svg>' % (star(4, 4, 48, 48), tag(60, 4, 48, 48)))
subprocess.run(["rsvg-convert", "-o", "toolbox-icons.png"], input=svg.encode(), check=True)
