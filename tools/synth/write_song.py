#!/usr/bin/python3
"""write_song.py OUT.mid: writes the synth example's song, a Standard MIDI
File of format 0: a rising C major arpeggio and a falling one, each note a
quarter long with an eighth of silence after it, at 120 beats a minute.
Every note sounds alone, so that its pitch can be measured in the render.
Written byte by byte with the standard library only."""

import struct
import sys

TICKS_PER_QUARTER = 480
TEMPO_US_PER_QUARTER = 500000
NOTES = [60, 64, 67, 72, 76, 72, 67, 64, 57]
VELOCITY = 100
LENGTH = TICKS_PER_QUARTER
GAP = TICKS_PER_QUARTER // 2


def vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, 0x80 | (value & 0x7F))
        value >>= 7
    return bytes(out)


def track():
    events = vlq(0) + bytes([0xFF, 0x51, 0x03]) + TEMPO_US_PER_QUARTER.to_bytes(3, "big")
    delta = 0
    for note in NOTES:
        events += vlq(delta) + bytes([0x90, note, VELOCITY])
        events += vlq(LENGTH) + bytes([0x80, note, 0])
        delta = GAP
    events += vlq(delta) + bytes([0xFF, 0x2F, 0x00])
    return events


def main():
    body = track()
    data = b"MThd" + struct.pack(">IHHH", 6, 0, 1, TICKS_PER_QUARTER) + b"MTrk" + struct.pack(">I", len(body)) + body
    with open(sys.argv[1], "wb") as out:
        out.write(data)


if __name__ == "__main__":
    main()
