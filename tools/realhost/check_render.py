#!/usr/bin/python3
"""check_render.py INPUT.wav OUTPUT.wav GAIN OFFSET

Checks a host's render of a mono input, placed OFFSET frames into the
render, through a plug-in: every sample of the output's first channel
from OFFSET on must equal the input's sample times GAIN, exactly as
float32 arithmetic gives it; every other sample of the render must be
silent. Both files are 32-bit float WAV files; the reader here takes the
RIFF chunks as they stand, so no conversion touches a sample."""

import struct
import sys

import numpy


def read_float_wav(path):
    """The samples of a 32-bit float WAV file, one row per frame."""
    with open(path, "rb") as f:
        data = f.read()
    if data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path}: not a WAV file")
    channels = bits = tag = None
    samples = None
    at = 12
    while at + 8 <= len(data):
        kind, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        body = data[at + 8:at + 8 + size]
        if kind == b"fmt ":
            tag, channels = struct.unpack("<HH", body[0:4])
            bits = struct.unpack("<H", body[14:16])[0]
            if tag == 0xFFFE:  # extensible: the sub-format's first two bytes
                tag = struct.unpack("<H", body[24:26])[0]
        elif kind == b"data":
            samples = body
        at += 8 + size + (size & 1)
    if tag != 3 or bits != 32 or samples is None:
        sys.exit(f"{path}: not 32-bit float samples (format {tag}, {bits} bits)")
    frames = numpy.frombuffer(samples, dtype="<f4")
    return frames[: len(frames) // channels * channels].reshape(-1, channels)


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    source = read_float_wav(sys.argv[1])
    render = read_float_wav(sys.argv[2])
    gain = numpy.float32(sys.argv[3])
    offset = int(sys.argv[4])
    if source.shape[1] != 1:
        sys.exit(f"{sys.argv[1]}: {source.shape[1]} channels, not one")
    if len(render) < offset + len(source):
        sys.exit(f"{len(render)} frames rendered, fewer than the input's {len(source)} after {offset}")
    if not numpy.any(source[:, 0] != 0):
        sys.exit("the input is silent")
    placed = render[offset:offset + len(source), 0]
    expected = source[:, 0] * gain
    wrong = numpy.flatnonzero(placed != expected)
    if len(wrong) > 0:
        first = wrong[0]
        sys.exit(f"{len(wrong)} of {len(source)} samples differ; the first at {first}: "
                 f"{placed[first]!r} where {source[first, 0]!r} x {gain} = {expected[first]!r}")
    rest = render.copy()
    rest[offset:offset + len(source), 0] = 0
    loud = numpy.count_nonzero(rest)
    if loud > 0:
        sys.exit(f"{loud} samples outside the input's place are not silent")
    print(f"all {len(source)} samples are the input times {gain}; the other {rest.size - len(source)} are silent")


main()
