#!/usr/bin/env python3
"""Writes the built-in modules: the property panels, resources/MODULE/4000-4009.bin
(4005 is the stream de-zipper's inside), and the modules that stand in for
retired component types, 4500-4582.bin.

Each resource is an int32 length, the 16-bit file version it is read with,
the type id 1 and a module record (little-endian, archive strings with a
one-byte length). A panel holds its port components and nothing else yet;
the components that open the panels fill in their insides. A stand-in is a
module with the retired component's name; links that led to the retired
component's pins find no connector and are dropped when a file is read.

    tools/module_records.py     (run from the checkout's top folder)
"""

import struct
from pathlib import Path

VERSION = 159
STRING, FLOAT, TRIGGER, INT, VIEW, AREA, TEMPLATE, STREAM = 1, 2, 9, 3, 7, 8, 20, 39
FRONT_PANEL_PORT = 1191
SHOW_FRONT_PANEL = 254

# id: (label, input port types, output port types)
PANELS = {
    # The edit box panel reads the box's label and text.
    4000: ("editcontrol", [STRING, STRING], []),
    4001: ("colourcontrol", [], []),
    4002: ("pushbutton", [], []),
    4003: ("checkbox", [], []),
    4004: ("droplist", [TRIGGER, TRIGGER, TEMPLATE, TRIGGER], [INT]),
    4006: ("fontcontrol", [], []),
    4007: ("pencontrol", [], []),
    4008: ("stringformatcontrol", [], []),
    4009: ("bitmapcontrol", [], []),
}


# id: name of the retired component the module stands in for
STAND_INS = {
    4500: "Dummy", 4501: "ADSR", 4502: "Slider - Horizontal", 4503: "Server", 4504: "Client",
    4505: "Int Add", 4506: "To PolyInt", 4507: "Float Array to Poly", 4508: "Int to Float",
    4509: "Float to Int", 4510: "Read Int", 4511: "Read Nibbles", 4512: "Write Byte", 4513: "Is Playing",
    4514: "MonoToGraph", 4515: "ADSR", 4516: "ADSR", 4517: "MIDI to Poly", 4518: "RampLFO",
    4519: "SineLFO", 4520: "TimeInfo", 4521: "Down", 4522: "DCounter", 4523: "Biquad", 4524: "Clock",
    4525: "PSection", 4526: "TextFile", 4527: "WFile", 4528: "GtoF", 4529: "Envelope", 4530: "MsgLog",
    4531: "ARGBtoBitmap", 4532: "BmpToARGB", 4533: "Dbg", 4534: "Debug", 4535: "Graph",
    4536: "1st Channel", 4537: "Dead Primitive", 4538: "Table", 4539: "Mem2FA",
    4540: "MemAddress (32Bit ONLY)", 4541: "Read", 4542: "Read", 4543: "ReadByte",
    4544: "Wave Array Read", 4545: "Wave Array Read", 4546: "Table Read", 4547: "vlcBitmap",
    4548: "VLC", 4549: "", 4550: "Crash", 4551: "Block (depcrated)", 4552: "Chord", 4553: "FFT Display",
    4554: "XBox360", 4555: "XBox360", 4556: "GUI (deprecated)", 4557: "FFT", 4558: "iFFT",
    4559: "RealImg", 4560: "MagPhase", 4561: "GraphFFT", 4562: "GraphLines", 4563: "LynxMotion PS2",
    4564: "Wave Display", 4565: "Log", 4566: "Load", 4567: "CanDo", 4568: "VST", 4569: "draw",
    4570: "Sync", 4571: "Sleep", 4572: "Float to Poly", 4573: "Float to Trigger", 4574: "FLStudio",
    4575: "Fruity Controller", 4576: "GetPort", 4577: "SetPort", 4578: "FiltPort", 4579: "V to P",
    4580: "FltArray", 4581: "Array", 4582: "Fonts",
}
# The old GUI component's stand-in: its panel port reads the old data, and
# its second input gives the panel's area.
PANEL_STAND_IN = 4556


def text(value):
    data = value.encode("cp1252")
    assert len(data) < 255
    return bytes([len(data)]) + data


def port(type_id, x, y, connector_type):
    # component record: type id, x, y, label; port data: type, flags, text
    flags = 0 if connector_type == TEMPLATE else 1
    return struct.pack("<hHH", type_id, x, y) + text("") + struct.pack("<iB", connector_type, flags) + text("")


def front_panel_port(x, y):
    # component record; GUI data: panel x, y, body 6 x 3, no anchors, edges
    # following the body, enabled
    record = struct.pack("<hHH", FRONT_PANEL_PORT, x, y) + text("")
    return record + struct.pack("<ffff", 0.0, 0.0, 6.0, 3.0) + bytes([0, 0x0F, 1])


def link(source, output, target, inp):
    # no bend points; source index and pin, target index and pin; order indexes
    return bytes([0]) + struct.pack("<hBhB", source, output, target, inp) + bytes([0, 0])


def module(label, inputs, outputs, extra=(), gui_mode=0):
    ports = [port(138, 2, 4 + 4 * i, t) for i, t in enumerate(inputs)]
    ports += [port(139, 40, 4 + 4 * i, t) for i, t in enumerate(outputs)]
    height = max(3, max(len(inputs), len(outputs)) * 2 + 2)
    return module_record(label, ports + list(extra), [], height, gui_mode)


def module_record(label, components, links, height, gui_mode=0):
    record = struct.pack("<fff", 8.0, 0.0, 0.0) + text(label) + struct.pack("<HH", 0, 0)
    record += bytes([len(components)]) + b"".join(components)
    record += struct.pack("<h", len(links)) + b"".join(links)
    # flags, GUI mode, no port sets, view flags, initialise
    record += struct.pack("<ii", 6, height) + bytes([0, gui_mode, 0, 0, 0, 0])
    body = struct.pack("<h", 1) + record
    return struct.pack("<iH", len(body), VERSION) + body


GLIDE, INT_EDIT = 533, 29
DEZIP = 4005


def dezip():
    # The glide (0) and the edit box (1) that gives it its time in samples,
    # which the de-zipper writes in; the signal port (2) feeds the glide,
    # whose output leaves through the output port (3). The time port (4)
    # is not linked inside: the de-zipper reads its connector itself. It is
    # a Float port, as the de-zipper's symbol shows the time in milliseconds.
    glide = struct.pack("<hHH", GLIDE, 20, 4) + text("")
    edit = struct.pack("<hHH", INT_EDIT, 8, 10) + text("") + struct.pack("<f", 10.0) + bytes([0, 0])
    edit += struct.pack("<i", 1664)
    components = [glide, edit, port(138, 2, 4, STREAM), port(139, 40, 4, STREAM), port(138, 2, 8, FLOAT)]
    links = [link(1, 0, 0, 1), link(2, 0, 0, 0), link(0, 0, 3, 0)]
    return module_record("", components, links, 6)


def main():
    folder = Path("resources/MODULE")
    folder.mkdir(parents=True, exist_ok=True)
    for resource_id, (label, inputs, outputs) in PANELS.items():
        (folder / f"{resource_id}.bin").write_bytes(module(label, inputs, outputs))
    (folder / f"{DEZIP}.bin").write_bytes(dezip())
    for resource_id, label in STAND_INS.items():
        if resource_id == PANEL_STAND_IN:
            data = module(label, [VIEW, AREA], [], [front_panel_port(20, 4)], SHOW_FRONT_PANEL)
        else:
            data = module(label, [], [])
        (folder / f"{resource_id}.bin").write_bytes(data)


if __name__ == "__main__":
    main()
