#!/usr/bin/python3
"""Reference image of the button backgrounds of ButtonTest.cpp.

Written down from the drawing rules, not taken from the program: a button
whose rectangle is (x, y, w, h) pixels is filled white and outlined black,
the outline's pen max(1, h / 20) pixels wide and centred on the rectangle's
edge. The fill alpha is 120 for a button under the mouse and pressed, 20
under the mouse only, 100 pressed only, else 0, and 40 more when the button
is on; the outline alpha is 50, 10, 40 or 0, and 20 more when on. A button
that is neither pressed, under the mouse nor on draws nothing.

The scene: on opaque grey 808080, eight buttons 40 x 20 pixels at
(8 + 48 i, 4) in the states i = hot + 2 pressed + 4 checked, and below them
one button 80 x 48 at (4, 32) in all three states. The SVG is rendered by
rsvg-convert (librsvg2-bin).

Run from this folder:  /usr/bin/python3 make_button_references.py
"""

import subprocess


def alphas(hot, pressed, checked):
    if hot and pressed:
        fill, outline = 120, 50
    elif hot:
        fill, outline = 20, 10
    elif pressed:
        fill, outline = 100, 40
    else:
        fill, outline = 0, 0
    if checked:
        fill, outline = fill + 40, outline + 20
    return fill, outline


def button(x, y, w, h, hot, pressed, checked):
    if not (hot or pressed or checked):
        return ""
    fill, outline = alphas(hot, pressed, checked)
    return ('<rect x="%f" y="%f" width="%f" height="%f" fill="#ffffff" fill-opacity="%f"/>'
            '<rect x="%f" y="%f" width="%f" height="%f" fill="none" stroke="#000000" stroke-opacity="%f"'
            ' stroke-width="%f"/>' % (x, y, w, h, fill / 255, x, y, w, h, outline / 255, max(1.0, h / 20)))


parts = [button(8 + 48 * i, 4, 40, 20, i & 1, i & 2, i & 4) for i in range(8)]
parts.append(button(4, 32, 80, 48, True, True, True))
svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="392" height="88">'
       '<rect width="100%%" height="100%%" fill="#808080"/>%s</svg>' % "".join(parts))
subprocess.run(["rsvg-convert", "-o", "button-states.png"], input=svg.encode(), check=True)
