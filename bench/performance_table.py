#!/usr/bin/env python3
"""performance_table.py BUILD BENCH.json [DOC]: writes the table of figures
into DOC (docs/performance.md by default), between its two table marks.

The benchmark figures come from BENCH.json, the Google Benchmark output of
build's qm_bench (./make.sh bench writes it, with repetitions: a figure is
the median of the repetitions when there are several). The instruction
counts come from QEMU's user-mode emulator (bench/qemu/count-render.sh,
count-translate.sh and count-open.sh, when a qemu-i386 that takes -plugin
is there: QM_QEMU, or qemu-i386 on the PATH). A figure that
was not measured reads "not measured". The "at the issue" column holds the
figures the work started from: the instruction counts at its branch point
(commit 12ae56c) and the native figures the latest issue gives (min /
median of its three rounds, on a machine that ran 32-bit programs
natively; under emulation the times and cycles of this table compare only
with the baselines of the same run).
"""

import json
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
START = "<!-- figures: written by bench/performance_table.py -->"
END = "<!-- end of figures -->"

# One row per figure: its text, where it comes from, the value at the
# issue, and the baselines it is measured against (texts, or other
# benchmarks). Sources: ("count", qmexample arguments or None for the
# example), ("translate",), ("open", 0 or 1) (the instructions of opening
# and closing the 10,000-component chain, in millions, and the share of
# malloc and free in them), or ("bench", name, field) with field a counter
# or "real_time".
CYCLES = "cycles/sample"
VOICE = "cycles/voice-sample"
ROWS = [
    ("example (x * 0.5 from 1 / (1 + 1)) through `qmhost render`, instructions per sample",
     ("count", None), "197.0", ["plain C++ block loop 6.05 (1.86 vectorised), the issue's count"]),
    ("`--kind half`, instructions per sample", ("count", ["--kind", "half"]), "197.9", []),
    ("`--kind maths` (factor from data components), instructions per sample",
     ("count", ["--kind", "maths"]), "165.0", []),
    ("`--kind chain --count 100`, instructions per sample",
     ("count", ["--kind", "chain", "--count", "100"]), "1366.0", []),
    ("`BM_ExampleThroughThePlugin`, ns per sample", ("bench", "BM_ExampleThroughThePlugin", "per sample"), "",
     [("bench", "BM_PlainCppHalf", "per sample")]),
    ("`BM_OpenAndClose/chain_10000`, ms real time", ("bench", "BM_OpenAndClose/chain_10000", "real_time"),
     "59.3 / 75.2",
     ["goal: under 60"]),
    ("opening and closing the 10,000-component chain (`qmhost info`, less the example's), M instructions",
     ("open", 0), "", []),
    ("malloc and free in it, % of its instructions", ("open", 1), "35 (native profile)", ["goal: under 15"]),
    ("`BM_OpenAndClose/example`, ms real time", ("bench", "BM_OpenAndClose/example", "real_time"), "", []),
    ("`BM_LinkedChainOf100Multipliers`, cycles per sample", ("bench", "BM_LinkedChainOf100Multipliers", CYCLES), "",
     [("bench", "BM_PlainCppChainOf100Multipliers", CYCLES)]),
    ("`BM_PolySynthVoiceComponentsFor16Voices`, cycles per voice-sample",
     ("bench", "BM_PolySynthVoiceComponentsFor16Voices", VOICE), "13.21 / 14.70",
     [("bench", "BM_PolySynthVoiceScalarCppFor16Voices", VOICE), ("bench", "BM_PolySynthVoiceFaustFor16Voices", VOICE),
      ("bench", "BM_PolySynthVoiceFaustVecFor16Voices", VOICE)]),
    ("`BM_DspCodeBiquad/DirectForm1`, cycles per sample", ("bench", "BM_DspCodeBiquad/DirectForm1", CYCLES), "21.41 / 23.29",
     [("bench", "BM_FaustBiquad", CYCLES), ("bench", "BM_DspCodeBiquadAsWritten/DirectForm1", CYCLES),
      ("bench", "BM_CppBiquad", CYCLES)]),
    ("`BM_DspCodeBiquadInBlockLoop/DirectForm1` (the same code in a loop over the block), cycles per sample",
     ("bench", "BM_DspCodeBiquadInBlockLoop/DirectForm1", CYCLES), "",
     [("bench", "BM_DspCodeBiquadInBlockLoop/NoCode", CYCLES), ("bench", "BM_DspCodeBiquad/NoCode", CYCLES)]),
    ("DSP code translator (`qmdsp`), instructions per operand of `y = x+x+...+x;`", ("translate",), "5289", []),
    ("`BM_EditorWholeFrame` (1,000 components, 1,500 links, zoom 8), ms real time",
     ("bench", "BM_EditorWholeFrame", "real_time"), "21.7 / 27.1",
     ["goal: under 16", ("bench", "BM_EditorFrameBaseline", "real_time")]),
    ("`BM_EditorFirstFrame`, ms real time", ("bench", "BM_EditorFirstFrame", "real_time"), "57.1 / 67.7",
     ["goal: under 33"]),
    ("`BM_EditorPointerMoveOverEmptySpace`, ms real time", ("bench", "BM_EditorPointerMoveOverEmptySpace", "real_time"),
     "", []),
    ("`BM_EditorFanInFrame/10000/1`, ms real time", ("bench", "BM_EditorFanInFrame/10000/1", "real_time"), "11100",
     ["goal: under 100", ("bench", "BM_EditorFanInFrame/200/1", "real_time")]),
    ("`BM_EditorFanInFrame/10000/8`, ms real time", ("bench", "BM_EditorFanInFrame/10000/8", "real_time"),
     "11300-12400", ["goal: under 100", ("bench", "BM_EditorFanInFrame/200/8", "real_time")]),
    ("`BM_EditorFanInFrame/32767/1`, ms real time", ("bench", "BM_EditorFanInFrame/32767/1", "real_time"),
     "36000-52000", ["goal: under 300"]),
    ("`BM_EditorFanInFrame/32767/8`, ms real time", ("bench", "BM_EditorFanInFrame/32767/8", "real_time"),
     "36000-52000", ["goal: under 300"]),
    ("`BM_KeystrokeRecolour` (10,000 lines; two keystrokes an iteration), ms real time",
     ("bench", "BM_KeystrokeRecolour", "real_time"), "12.0 / 17.2",
     ["goal: under 2", ("bench", "BM_KeystrokeRecolourWholeTextBaseline", "real_time")]),
]


def counter(script, build, args=()):
    """The first number a counting script of bench/qemu prints, or None
    without a qemu-i386 that takes -plugin."""
    qemu = os.environ.get("QM_QEMU") or shutil.which("qemu-i386")
    if not qemu:
        return None
    out = subprocess.run([os.path.join(HERE, "qemu", script), build] + list(args), check=True, capture_output=True,
                         text=True, env=dict(os.environ, QM_QEMU=qemu)).stdout
    return float(out.split()[0].replace(",", ""))


def load_benchmarks(path):
    with open(path) as f:
        data = json.load(f)
    found = {}
    medians = {}
    for b in data.get("benchmarks", []):
        # UseRealTime adds "/real_time" to a benchmark's name.
        name = b.get("run_name", b["name"])
        name = name[: -len("/real_time")] if name.endswith("/real_time") else name
        if b.get("run_type", "iteration") == "iteration":
            found.setdefault(name, b)
        elif b.get("aggregate_name") == "median":
            medians[name] = b
    found.update(medians)
    return found


def bench_value(benchmarks, name, field):
    b = benchmarks.get(name)
    if b is None:
        return None
    if field == "real_time":
        # Google Benchmark gives the time in the benchmark's own unit.
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
        return b["real_time"] * scale
    value = b.get(field)
    if value is None:
        return None
    # "per sample" is an inverted rate: seconds per sample.
    return value * 1e9 if field == "per sample" else value


def count_render(build, args):
    schematic = []
    if args:
        path = os.path.join(build, "bench", "count-" + "-".join(a.strip("-") for a in args) + ".qms")
        subprocess.run([os.path.join(build, "tools", "qmexample")] + args + [path], check=True,
                       stdout=subprocess.DEVNULL)
        schematic = [path]
    return counter("count-render.sh", build, schematic)


def count_open(build):
    """Instructions of opening and closing the 10,000-component chain and
    the allocator's share of them, or None."""
    qemu = os.environ.get("QM_QEMU") or shutil.which("qemu-i386")
    if not qemu:
        return None
    out = subprocess.run([os.path.join(HERE, "qemu", "count-open.sh"), build], check=True, capture_output=True,
                         text=True, env=dict(os.environ, QM_QEMU=qemu)).stdout
    found = re.search(r"^(\d+) instructions to open and close, ([\d.]+)% of them", out, re.M)
    return (float(found.group(1)), float(found.group(2))) if found else None


def emulated():
    """Whether 32-bit programs run under qemu here (make.sh registers it
    with binfmt_misc where the kernel cannot run them): the times and
    cycles are then the emulator's."""
    try:
        with open("/proc/sys/fs/binfmt_misc/qemu-i386") as f:
            return f.readline().startswith("enabled")
    except OSError:
        return False


def text(value):
    if value is None:
        return "not measured"
    if value < 10:
        return f"{value:.2f}"
    return f"{value:.1f}" if value < 1000 else f"{value:.0f}"


def table(build, benchmarks):
    lines = ["| figure | at the issue | now | baselines |", "| --- | --- | --- | --- |"]
    opened = None
    for label, source, before, baselines in ROWS:
        if source[0] == "count":
            now = count_render(build, source[1])
        elif source[0] == "translate":
            now = counter("count-translate.sh", build)
        elif source[0] == "open":
            if opened is None:
                opened = count_open(build) or (None, None)
            now = opened[source[1]]
            if now is not None and source[1] == 0:
                now /= 1e6
        else:
            now = bench_value(benchmarks, source[1], source[2])
        named = []
        for baseline in baselines:
            if isinstance(baseline, tuple):
                baseline = f"`{baseline[1]}` {text(bench_value(benchmarks, baseline[1], baseline[2]))}"
            named.append(baseline)
        if source[0] == "bench" and emulated():
            label += ", emulated"
        lines.append(f"| {label} | {before} | {text(now)} | {'; '.join(named)} |")
    return "\n".join(lines)


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    build = os.path.abspath(argv[1])
    doc = argv[3] if len(argv) > 3 else os.path.join(ROOT, "docs", "performance.md")
    benchmarks = load_benchmarks(argv[2])
    with open(doc) as f:
        content = f.read()
    if START not in content or END not in content:
        sys.stderr.write(f"{doc} has no table marks\n")
        return 1
    head, rest = content.split(START, 1)
    _, tail = rest.split(END, 1)
    # Measured before the file is opened for writing, which empties it: a
    # count that fails or is stopped leaves the document as it was.
    figures = table(build, benchmarks)
    with open(doc, "w") as f:
        f.write(head + START + "\n" + figures + "\n" + END + tail)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
