#!/usr/bin/python3
"""check_synth_render.py RENDER.wav OFFSET NOTES... [--brighter-than OTHER.wav] [--none-at SEMITONES]

Checks Ardour's render of play_synth.lua's session: its recording starts
OFFSET frames into the render, the dummy backend's sine through the effect
from the start and the synth's notes (MIDI note numbers) from 0.5 s on,
one every 0.7 s, each held 0.4 s. The sine's frequency is measured before
the first note and its band (3%, at least 15 Hz) left out of every note's
spectrum; each note's fundamental, the strongest peak of the spectrum of
0.1 to 0.3 s into the note, must lie within 1% of 440 Hz x 2^((note - 69) / 12). With
--brighter-than, the share of the notes' energy above 2 kHz must be less
than half of that in OTHER.wav (rendered with a higher cutoff). With
--none-at, nothing may sound SEMITONES away from each note: the strongest
bin within 1% of that frequency must be under 1% of the note's own peak
(a MIDI effect before the synth that sent the notes it was given as well
as the ones it made would sound both). Prints one line per note and exits
with 1 when a check fails."""

import sys
import warnings

import numpy as np
from scipy.io import wavfile


def spectrum(x, rate, a, b):
    s = x[int(a * rate):int(b * rate)].astype(np.float64)
    size = 1 << int(np.ceil(np.log2(len(s) * 8)))
    m = np.abs(np.fft.rfft((s - s.mean()) * np.hanning(len(s)), size))
    return m, np.fft.rfftfreq(size, 1.0 / rate)


def peak(m, f):
    i = int(np.argmax(m[1:-1])) + 1
    l, c, r = np.log(m[i - 1:i + 2] + 1e-30)
    return f[i] + 0.5 * (l - r) / (l - 2 * c + r) * (f[1] - f[0])


def band_peak(m, f, frequency):
    """The strongest bin within 1% of the frequency."""
    return float(np.max(m[np.abs(f - frequency) <= 0.01 * frequency]))


def notes_of(path, offset, notes, away=None):
    """(measured fundamentals, share of the energy above 2 kHz, and with
    away the ratio of each note's band away semitones off to its own)."""
    warnings.simplefilter("ignore")
    rate, y = wavfile.read(path)
    x = y[:, 0] if y.ndim > 1 else y
    start = offset / rate
    m, f = spectrum(x, rate, start + 0.05, start + 0.45)
    sine = peak(m, f)
    found, high, total, beside = [], 0.0, 0.0, []
    for k in range(len(notes)):
        a = start + 0.5 + 0.7 * k
        m, f = spectrum(x, rate, a + 0.1, a + 0.3)
        # The band is 3% of the sine's frequency, and at least the main
        # lobe of the 0.2 s Hann window (2 / 0.2 s to each side) with some
        # room: a low sine's leakage would otherwise outweigh a note that a
        # low cutoff has made quiet.
        m[np.abs(f - sine) < max(0.03 * sine, 3 / 0.2)] = 0
        found.append(peak(m, f))
        if away is not None:
            expected = 440.0 * 2.0 ** ((notes[k] - 69) / 12.0)
            beside.append(band_peak(m, f, expected * 2.0 ** (away / 12.0)) / band_peak(m, f, expected))
        high += float(np.sum(m[f > 2000] ** 2))
        total += float(np.sum(m ** 2))
    return found, high / total, beside


def main():
    args = sys.argv[1:]
    def option(name):
        nonlocal args
        if name not in args:
            return None
        i = args.index(name)
        value = args[i + 1]
        args = args[:i] + args[i + 2:]
        return value

    other = option("--brighter-than")
    away = option("--none-at")
    away = None if away is None else int(away)
    path, offset, notes = args[0], int(args[1]), [int(n) for n in args[2:]]
    found, share, beside = notes_of(path, offset, notes, away)
    failed = False
    for k, (note, measured) in enumerate(zip(notes, found)):
        expected = 440.0 * 2.0 ** ((note - 69) / 12.0)
        error = 100.0 * (measured - expected) / expected
        failed |= abs(error) > 1.0
        line = "note %d: %.2f Hz, expected %.2f Hz (%+.2f%%)" % (note, measured, expected, error)
        if away is not None:
            failed |= not beside[k] < 0.01
            line += "; %+d semitones: %.2g of its peak" % (away, beside[k])
        print(line)
    print("energy above 2 kHz: %.3g" % share)
    if other is not None:
        _, brighter, _ = notes_of(other, offset, notes)
        print("energy above 2 kHz with the higher cutoff: %.3g" % brighter)
        failed |= not share < 0.5 * brighter
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
