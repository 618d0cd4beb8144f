#!/usr/bin/python3
"""Reference images of the line marks that the LabJack and Measurement
Computing components draw over their bodies (LineMarksTest.cpp).

The geometry is written down here from the drawing rules, not taken from
the program: rows two grid units high, row 0 one unit above the pin it
starts from; a box 5 wide and 1.9 high in ARGB A0606060 over an idle pin,
at the body's left edge for an input pin and 7 units left of the symbol's
right edge for an output pin; a timer or counter tab in FF808080, 1.6
high, 0.2 below the row's top, from 6.5 units left of the symbol's right
edge, 5 units less half a pixel long, with a half-circle left end and its
name in white; the numbers in FF8C8C8C centred in a box across the body
(the symbol's width less 2) and the row. Text is Liberation Sans (what
"Arial" resolves to) at 1.1 units, centred in its box, the line's height
being the font's ascent plus descent. Each scene is drawn at grid
position (1, 1), zoom 16, on white. The SVG is rendered by rsvg-convert
(librsvg2-bin).

Run from this folder:  /usr/bin/python3 make_line_mark_references.py
"""

import subprocess

from font_metrics import font_metrics

FONT_FAMILY = "Liberation Sans"
ZOOM = 16.0
X, Y = 1.0, 1.0
TEXT_SIZE = 1.1


ASCENT, DESCENT = font_metrics(FONT_FAMILY)


class Scene:
    """Marks of one component whose symbol is `width` units wide, rows
    counted from the pin at y offset `first_pin`."""

    def __init__(self, width, first_pin, rows_below):
        self.w = width
        self.top = (first_pin + Y - 1) * ZOOM
        self.parts = []
        self.size = (int((width + 2) * ZOOM), int(self.top + 2 * rows_below * ZOOM + 2 * ZOOM))

    def row_top(self, row):
        return self.top + 2 * row * ZOOM

    def idle(self, row, over_input):
        x = X if over_input else X + self.w - 7
        self.parts.append('<rect x="%f" y="%f" width="%f" height="%f" fill="#606060" fill-opacity="%f"/>'
                          % (x * ZOOM, self.row_top(row), 5 * ZOOM, 1.9 * ZOOM, 0xA0 / 255))

    def text(self, string, x, y, w, h, colour):
        s = TEXT_SIZE * ZOOM
        line = (ASCENT + DESCENT) * s
        baseline = y + (h - line) / 2 + ASCENT * s
        self.parts.append('<text x="%f" y="%f" font-family="%s" font-size="%f" text-anchor="middle" fill="%s">%s'
                          '</text>' % (x + w / 2, baseline, FONT_FAMILY, s, colour, string))

    def tab(self, row, name):
        left = (self.w + X - 6.5) * ZOOM
        top = self.row_top(row) + 0.2 * ZOOM
        h = 1.6 * ZOOM
        r = h / 2
        right = left + 5 * ZOOM - 0.5
        self.parts.append('<path d="M%f,%f H%f V%f H%f A%f,%f 0 0 1 %f,%f Z" fill="#808080"/>'
                          % (left + r, top, right, top + h, left + r, r, r, left + r, top))
        self.text(name, left, top, right - left, h, "#ffffff")

    def number(self, row, n):
        self.text("%d" % n, X * ZOOM, self.row_top(row), (self.w - 2) * ZOOM, 2 * ZOOM, "#8c8c8c")

    def write(self, name):
        svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d">'
               '<rect width="100%%" height="100%%" fill="#ffffff"/>%s</svg>' % (*self.size, "".join(self.parts)))
        subprocess.run(["rsvg-convert", "-o", name], input=svg.encode(), check=True)


# The symbols' widths and the y offsets of the pins that start the rows
# (rows 13 and 5 of the layout: 2 * row + 1), as the symbol table lays
# them out; LineMarksTest.cpp checks both against the components.
LABJACK_WIDTH, LABJACK_LV_WIDTH = 17.0, 16.0
MCC_1208_WIDTH, MCC_1608_WIDTH, MCC_TEMP_WIDTH = 17.0, 17.0, 15.0

# The U3 with lines 4 and 5 digital outputs, lines 6 to 8 taken by two
# timers and counter 1 (offset 6, a clock divisor in use) and the other
# lines inputs. Rows from line 4 (the first line input); lines 0 to 3 in
# the four rows above.
u3 = Scene(LABJACK_WIDTH, 27, 16)
for line in range(4, 20):
    row = line - 4
    if 6 <= line <= 8:
        u3.idle(row, True)
        u3.tab(row, {6: "TIM0", 7: "TIM1", 8: "CTR1"}[line])
    else:
        u3.idle(row, line not in (4, 5))
for line in range(20):
    u3.number(line - 4, line)
u3.write("labjack-u3-marks.png")

# The U3 with every line flexible: a timer on line 4 and both counters on
# lines 5 and 6 (no divisor), line 19 a digital output, the rest inputs.
lv = Scene(LABJACK_LV_WIDTH, 27, 20)
for line in range(20):
    if 4 <= line <= 6:
        lv.idle(line, True)
        lv.tab(line, {4: "TIM0", 5: "CTR0", 6: "CTR1"}[line])
    else:
        lv.idle(line, line != 19)
    lv.number(line, line)
lv.write("labjack-lv-marks.png")

# The USB-1208FS in differential mode with port A an output and port B an
# input: rows from channel 0 (output 1, row 5).
b1208 = Scene(MCC_1208_WIDTH, 11, 25)
for channel in (1, 3, 5, 7):
    b1208.idle(channel, False)
for bit in range(16):
    b1208.idle(8 + bit, bit >= 8)
for row, n in enumerate([1, 2, 4, 5, 7, 8, 10, 11] + list(range(21, 29)) + list(range(32, 40)) + [20]):
    b1208.number(row, n)
b1208.write("mcc-1208fs-marks.png")

# The USB-1608FS and the USB-TEMP: their terminal numbers only.
b1608 = Scene(MCC_1608_WIDTH, 7, 17)
for row, n in enumerate([1, 3, 5, 7, 9, 11, 13, 15, 21, 23, 25, 27, 29, 31, 33, 35, 38]):
    b1608.number(row, n)
b1608.write("mcc-1608fs-marks.png")

temp = Scene(MCC_TEMP_WIDTH, 7, 16)
for row, n in enumerate([23, 24, 25, 26, 52, 51, 50, 49]):
    temp.number(8 + row, n)
temp.write("mcc-usbtemp-marks.png")
