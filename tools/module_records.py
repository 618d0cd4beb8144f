#!/usr/bin/env python3
"""Writes the built-in property-panel modules, resources/MODULE/4000-4009.bin.

Each resource is an int32 length, the 16-bit file version it is read with,
the type id 1 and a module record (little-endian, archive strings with a
one-byte length). A panel holds its port components and nothing else yet;
the components that open the panels fill in their insides.

    tools/module_records.py     (run from the checkout's top folder)
"""

import struct
from pathlib import Path

VERSION = 159
TRIGGER, INT, TEMPLATE = 9, 3, 20

# id: (label, input port types, output port types)
PANELS = {
    4000: ("editcontrol", [], []),
    4001: ("colourcontrol", [], []),
    4002: ("pushbutton", [], []),
    4003: ("checkbox", [], []),
    4004: ("droplist", [TRIGGER, TRIGGER, TEMPLATE, TRIGGER], [INT]),
    4005: ("", [], []),
    4006: ("fontcontrol", [], []),
    4007: ("pencontrol", [], []),
    4008: ("stringformatcontrol", [], []),
    4009: ("bitmapcontrol", [], []),
}


def text(value):
    data = value.encode("cp1252")
    assert len(data) < 255
    return bytes([len(data)]) + data


def port(type_id, x, y, connector_type):
    # component record: type id, x, y, label; port data: type, flags, text
    flags = 0 if connector_type == TEMPLATE else 1
    return struct.pack("<hHH", type_id, x, y) + text("") + struct.pack("<iB", connector_type, flags) + text("")


def module(label, inputs, outputs):
    ports = [port(138, 2, 4 + 4 * i, t) for i, t in enumerate(inputs)]
    ports += [port(139, 40, 4 + 4 * i, t) for i, t in enumerate(outputs)]
    height = max(3, max(len(inputs), len(outputs)) * 2 + 2)
    record = struct.pack("<fff", 8.0, 0.0, 0.0) + text(label) + struct.pack("<HH", 0, 0)
    record += bytes([len(ports)]) + b"".join(ports) + struct.pack("<h", 0)
    record += struct.pack("<ii", 6, height) + bytes([0, 0, 0, 0, 0, 0])
    body = struct.pack("<h", 1) + record
    return struct.pack("<iH", len(body), VERSION) + body


def main():
    folder = Path("resources/MODULE")
    folder.mkdir(parents=True, exist_ok=True)
    for resource_id, (label, inputs, outputs) in PANELS.items():
        (folder / f"{resource_id}.bin").write_bytes(module(label, inputs, outputs))


if __name__ == "__main__":
    main()
