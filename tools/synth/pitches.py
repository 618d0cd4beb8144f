#!/usr/bin/python3
"""pitches.py SONG.mid RENDER.wav: the measured pitch of every note of a
Standard MIDI File in its render, one line per note:
    NOTE START_S EXPECTED_HZ MEASURED_HZ ERROR_PERCENT
The notes and their times come from the file itself (format 0 or 1, tempo
changes followed); the expected frequency is 440 Hz x 2^((note - 69) / 12).
The measurement is the strongest peak of the Hann-windowed spectrum of the
note's middle (its first and last fifth left out), refined by a parabola
through the log magnitudes of the peak and its neighbours. Exits with 1
when a note is off by more than 1%."""

import sys
import warnings

import numpy as np
from scipy.io import wavfile


def read_vlq(data, pos):
    value = 0
    while True:
        byte = data[pos]
        pos += 1
        value = (value << 7) | (byte & 0x7F)
        if byte < 0x80:
            return value, pos


def read_notes(path):
    """(note, start_seconds, end_seconds) of every note, in start order."""
    data = open(path, "rb").read()
    if data[:4] != b"MThd":
        raise SystemExit("pitches.py: %s is not a Standard MIDI File" % path)
    division = int.from_bytes(data[12:14], "big")
    pos = 8 + int.from_bytes(data[4:8], "big")
    events = []  # (tick, order, kind, value)
    order = 0
    while pos + 8 <= len(data):
        length = int.from_bytes(data[pos + 4 : pos + 8], "big")
        chunk, end = data[pos + 8 : pos + 8 + length], pos + 8 + length
        if data[pos : pos + 4] == b"MTrk":
            tick, p, status = 0, 0, 0
            while p < len(chunk):
                delta, p = read_vlq(chunk, p)
                tick += delta
                if chunk[p] >= 0x80:
                    status = chunk[p]
                    p += 1
                if status == 0xFF:
                    kind = chunk[p]
                    size, p = read_vlq(chunk, p + 1)
                    if kind == 0x51:
                        events.append((tick, order, "tempo", int.from_bytes(chunk[p : p + 3], "big")))
                    p += size
                elif status in (0xF0, 0xF7):
                    size, p = read_vlq(chunk, p)
                    p += size
                else:
                    high = status & 0xF0
                    size = 1 if high in (0xC0, 0xD0) else 2
                    args = chunk[p : p + size]
                    p += size
                    if high == 0x90 and args[1] > 0:
                        events.append((tick, order, "on", args[0]))
                    elif high == 0x80 or high == 0x90:
                        events.append((tick, order, "off", args[0]))
                order += 1
        pos = end
    events.sort()
    seconds, last_tick, tempo = 0.0, 0, 500000
    started, notes = {}, []
    for tick, _, kind, value in events:
        seconds += (tick - last_tick) * tempo / 1e6 / division
        last_tick = tick
        if kind == "tempo":
            tempo = value
        elif kind == "on":
            started[value] = seconds
        elif value in started:
            notes.append((value, started.pop(value), seconds))
    notes.sort(key=lambda n: n[1])
    return notes


def measure(samples, rate, start, end):
    a = int(start * rate)
    b = int(end * rate)
    cut = (b - a) // 5
    x = samples[a + cut : b - cut].astype(np.float64)
    x = x - np.mean(x)
    size = 1 << int(np.ceil(np.log2(len(x) * 8)))
    m = np.abs(np.fft.rfft(x * np.hanning(len(x)), size))
    i = int(np.argmax(m[1:-1])) + 1
    l, c, r = np.log(m[i - 1 : i + 2] + 1e-30)
    shift = 0.5 * (l - r) / (l - 2 * c + r)
    return (i + shift) * rate / size


def main():
    notes = read_notes(sys.argv[1])
    warnings.simplefilter("ignore")  # scipy names the chunks it skips
    rate, y = wavfile.read(sys.argv[2])
    if y.ndim > 1:
        y = y[:, 0]
    worst = 0.0
    for note, start, end in notes:
        expected = 440.0 * 2.0 ** ((note - 69) / 12.0)
        measured = measure(y, rate, start, end)
        error = 100.0 * (measured - expected) / expected
        worst = max(worst, abs(error))
        print("%d %.3f %.3f %.3f %+.3f" % (note, start, expected, measured, error))
    return 1 if worst > 1.0 else 0


if __name__ == "__main__":
    sys.exit(main())
