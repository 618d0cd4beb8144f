#!/usr/bin/python3
"""Reference image of the command bar's icons of SchematicCommandBarTest.cpp.

Written down from the icons' definitions, not taken from the program. Zoom
z = 16: each icon lies in a square of 2z = 32 pixels, the squares 40 pixels
apart from (4, 4) on, on opaque white. The icon pen is 0xFF404040, 0.2z wide,
butt caps unless said otherwise; (fx, fy) are fractions of the square.

 0 Delete: both diagonals of the square shrunk by a quarter on every side.
 1 Set Name: the polyline (.3,.72) (.3,.28) (.7,.72) (.7,.28), round caps
   and joins.
 2 Move Into Module: the closed triangle (.3,.32) (.7,.32) (.5,.68), round joins.
 3 Make Module: the rectangle (.25,.3,.5,.4) outlined with rounded corners of
   a quarter of the square (a corner radius of w/8).
 4 Link Selected: rings of diameter w/2.2 around (.3,.7) and (.7,.3), joined
   by a line between their near edges.
 5 Add to Toolbox: a plus of half the square.
 6 Properties: a D: (.35,.72) up to (.35,.28), right to (.5,.28), the right
   half of the circle of radius .22 around (.5,.5) down to (.5,.72), closed.
 8 Toggle Front Panel: 310 degrees of the circle of radius .25 around
   (.5,.5) from -70 degrees clockwise, and the stroke (.57,.27) to (.72,.2).
 9 Toggle Minimize: the rectangles (.25,.3,.5,.15) and (.25,.55,.5,.15).
10 Toggle Show in Parent: the ellipse (.2,.32,.6,.36), and inside it the
   circle (.4,.4,.2,.2) with a pen of 0.1z.
11 Toggle Edit Panel: the rectangle (.25,.3,.5,.4) and the upper half of the
   ellipse (.35,.4,.3,.2).
12, 13: "V", "S", "T" and "E", "X", "E" in bold Liberation Sans at 1.1z,
   each centred on (.27,.34), (.5,.5) and (.73,.66) (vertically, the middle
   of the line box, ascent plus descent, on the point).
14 Focus Mode: the circle (.07,.07,.7,.7) and a handle from its edge at
   45 degrees to (.9,.9).
(7 Property is drawn as 6.)

The second row, the looks the selection gives: 6 pressed (behind it the
square shrunk by 7 percent, rounded with a radius of z/8, filled 0x1E404040
and outlined 0xA0808080 z/8 wide), 8 pressed, 8 dimmed (its pen 0x80404040),
9 minimised (the window (.25,.28,.5,.44) with its top (.25,.28,.5,.12) filled
0xEBEBEB and an arrow up from (.5,.66) to (.5,.46) with its head from (.42,.54)
and (.58,.54)), 10 struck through (0xB4404040, z/8 wide, from (.25,.75) to
(.75,.25)), 11 with the lower half of its ellipse.

Rendered by rsvg-convert (librsvg2-bin).

Run from this folder:  /usr/bin/python3 make_command_icon_references.py
"""

import math
import subprocess

from font_metrics import font_metrics

Z = 16.0
SIDE = 2 * Z
PITCH = 40
PEN = 0.2 * Z
INK = "#404040"


def colour(argb):
    return "#%06x" % (argb & 0xFFFFFF), ((argb >> 24) & 0xFF) / 255.0


class Square:
    def __init__(self, x, y):
        self.x, self.y = x, y

    def p(self, fx, fy):
        return self.x + fx * SIDE, self.y + fy * SIDE


def stroke(argb=0xFF404040, width=PEN, cap="butt", join="miter"):
    c, a = colour(argb)
    return ('fill="none" stroke="%s" stroke-opacity="%.6f" stroke-width="%f" stroke-linecap="%s" '
            'stroke-linejoin="%s"' % (c, a, width, cap, join))


def line(s, a, b, style=None):
    (x0, y0), (x1, y1) = s.p(*a), s.p(*b)
    return '<line x1="%f" y1="%f" x2="%f" y2="%f" %s/>' % (x0, y0, x1, y1, style or stroke())


def rect(s, fx, fy, fw, fh, style=None, r=0.0):
    x, y = s.p(fx, fy)
    return '<rect x="%f" y="%f" width="%f" height="%f" rx="%f" ry="%f" %s/>' % (
        x, y, fw * SIDE, fh * SIDE, r, r, style or stroke())


def ellipse(s, fx, fy, fw, fh, style=None):
    x, y = s.p(fx, fy)
    rx, ry = fw * SIDE / 2, fh * SIDE / 2
    return '<ellipse cx="%f" cy="%f" rx="%f" ry="%f" %s/>' % (x + rx, y + ry, rx, ry, style or stroke())


def arc_path(cx, cy, rx, ry, start, sweep):
    """An arc of the ellipse, angles in degrees clockwise from the x axis (y down)."""
    a0, a1 = math.radians(start), math.radians(start + sweep)
    x0, y0 = cx + rx * math.cos(a0), cy + ry * math.sin(a0)
    x1, y1 = cx + rx * math.cos(a1), cy + ry * math.sin(a1)
    return "M%f,%f A%f,%f 0 %d 1 %f,%f" % (x0, y0, rx, ry, 1 if abs(sweep) > 180 else 0, x1, y1)


ASCENT, DESCENT = font_metrics("Liberation Sans:bold")


def letters(s, text):
    size = 1.1 * Z
    parts = []
    for ch, (fx, fy) in zip(text, [(.27, .34), (.5, .5), (.73, .66)]):
        x, y = s.p(fx, fy)
        baseline = y - (ASCENT + DESCENT) * size / 2 + ASCENT * size
        parts.append('<text x="%f" y="%f" font-family="Liberation Sans" font-weight="bold" font-size="%f" '
                     'text-anchor="middle" fill="%s">%s</text>' % (x, baseline, size, INK, ch))
    return "".join(parts)


def pressed(s):
    inset = 0.035 * SIDE
    fill, fa = colour(0x1E404040)
    edge, ea = colour(0xA0808080)
    return ('<rect x="%f" y="%f" width="%f" height="%f" rx="%f" ry="%f" fill="%s" fill-opacity="%.6f" '
            'stroke="%s" stroke-opacity="%.6f" stroke-width="%f"/>'
            % (s.x + inset, s.y + inset, 0.93 * SIDE, 0.93 * SIDE, Z / 8, Z / 8, fill, fa, edge, ea, Z / 8))


def icon(kind, s, look=""):
    if kind == 0:
        return line(s, (.25, .25), (.75, .75)) + line(s, (.25, .75), (.75, .25))
    if kind == 1:
        points = " ".join("%f,%f" % s.p(*q) for q in [(.3, .72), (.3, .28), (.7, .72), (.7, .28)])
        return '<polyline points="%s" %s/>' % (points, stroke(cap="round", join="round"))
    if kind == 2:
        points = " ".join("%f,%f" % s.p(*q) for q in [(.3, .32), (.7, .32), (.5, .68)])
        return '<polygon points="%s" %s/>' % (points, stroke(cap="round", join="round"))
    if kind == 3:
        return rect(s, .25, .3, .5, .4, r=SIDE / 8)
    if kind == 4:
        r = SIDE / 2.2 / 2
        (ax, ay), (bx, by) = s.p(.3, .7), s.p(.7, .3)
        n = math.hypot(bx - ax, by - ay)
        ux, uy = (bx - ax) / n, (by - ay) / n
        rings = "".join('<circle cx="%f" cy="%f" r="%f" %s/>' % (cx, cy, r, stroke()) for cx, cy in [(ax, ay), (bx, by)])
        return rings + '<line x1="%f" y1="%f" x2="%f" y2="%f" %s/>' % (
            ax + ux * r, ay + uy * r, bx - ux * r, by - uy * r, stroke())
    if kind == 5:
        return line(s, (.5, .25), (.5, .75)) + line(s, (.25, .5), (.75, .5))
    if kind in (6, 7):
        (x0, y0), (x1, y1), (x2, y2) = s.p(.35, .72), s.p(.35, .28), s.p(.5, .28)
        cx, cy = s.p(.5, .5)
        d = "M%f,%f L%f,%f L%f,%f %s Z" % (x0, y0, x1, y1, x2, y2,
                                         arc_path(cx, cy, .22 * SIDE, .22 * SIDE, -90, 180).replace("M", "L", 1))
        return (pressed(s) if look == "pressed" else "") + '<path d="%s" %s/>' % (d, stroke())
    if kind == 8:
        ink = 0x80404040 if look == "dimmed" else 0xFF404040
        cx, cy = s.p(.5, .5)
        return ((pressed(s) if look == "pressed" else "")
                + '<path d="%s" %s/>' % (arc_path(cx, cy, .25 * SIDE, .25 * SIDE, -70, 310), stroke(ink))
                + line(s, (.57, .27), (.72, .2), stroke(ink)))
    if kind == 9:
        if look == "minimised":
            x, y = s.p(.25, .28)
            return ('<rect x="%f" y="%f" width="%f" height="%f" fill="#ebebeb"/>' % (x, y, .5 * SIDE, .12 * SIDE)
                    + rect(s, .25, .28, .5, .44) + line(s, (.5, .66), (.5, .46)) + line(s, (.42, .54), (.5, .46))
                    + line(s, (.58, .54), (.5, .46)))
        return rect(s, .25, .3, .5, .15) + rect(s, .25, .55, .5, .15)
    if kind == 10:
        eye = ellipse(s, .2, .32, .6, .36) + ellipse(s, .4, .4, .2, .2, stroke(width=0.1 * Z))
        if look == "struck":
            eye += line(s, (.25, .75), (.75, .25), stroke(0xB4404040, Z / 8))
        return eye
    if kind == 11:
        cx, cy = s.p(.5, .5)
        start = 0 if look == "off" else 180
        return rect(s, .25, .3, .5, .4) + '<path d="%s" %s/>' % (
            arc_path(cx, cy, .15 * SIDE, .1 * SIDE, start, 180), stroke())
    if kind == 12:
        return letters(s, "VST")
    if kind == 13:
        return letters(s, "EXE")
    if kind == 14:
        (hx, hy), (ex, ey) = s.p(.42 + .35 * math.sqrt(.5), .42 + .35 * math.sqrt(.5)), s.p(.9, .9)
        return ellipse(s, .07, .07, .7, .7) + '<line x1="%f" y1="%f" x2="%f" y2="%f" %s/>' % (hx, hy, ex, ey, stroke())
    return ""


PLAIN = list(range(15))
LOOKS = [(6, "pressed"), (8, "pressed"), (8, "dimmed"), (9, "minimised"), (10, "struck"), (11, "off")]

parts = [icon(kind, Square(4 + PITCH * i, 4)) for i, kind in enumerate(PLAIN)]
parts += [icon(kind, Square(4 + PITCH * i, 4 + PITCH), look) for i, (kind, look) in enumerate(LOOKS)]
width, height = PITCH * len(PLAIN), 2 * PITCH
svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d">'
       '<rect width="100%%" height="100%%" fill="#ffffff"/>%s</svg>' % (width, height, "".join(parts)))
subprocess.run(["rsvg-convert", "-o", "command-icons.png"], input=svg.encode(), check=True)
