"""The ascent and descent of a font family, as fractions of its em, read
from the font file that fontconfig picks (its head and hhea tables): the
line height that the reference scripts centre text with."""

import struct
import subprocess


def font_metrics(family):
    path = subprocess.run(["fc-match", family, "-f", "%{file}"], check=True,
                          capture_output=True, text=True).stdout
    data = open(path, "rb").read()
    count = struct.unpack(">H", data[4:6])[0]
    tables = {}
    for i in range(count):
        tag, _, offset, _ = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        tables[tag] = offset
    units = struct.unpack(">H", data[tables[b"head"] + 18:tables[b"head"] + 20])[0]
    ascender, descender = struct.unpack(">hh", data[tables[b"hhea"] + 4:tables[b"hhea"] + 8])
    return ascender / units, -descender / units
