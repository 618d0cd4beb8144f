#!/usr/bin/env python3
"""performance_table.py BUILD BENCH.json [DOC]: writes the table of figures
into DOC (docs/performance.md by default), between its two table marks.

The benchmark figures come from BENCH.json, the Google Benchmark output of
build's qm_bench (./make.sh bench writes it); the instruction counts from
bench/qemu/count-render.sh and count-translate.sh, when a qemu-i386 that takes -plugin is there
(QM_QEMU, or qemu-i386 on the PATH). A figure that was not measured reads
"not measured". The "before" column is what the same figures were at the
branch point of this work (commit 12ae56c), measured the same way.
"""

import json
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
START = "<!-- figures: written by bench/performance_table.py -->"
END = "<!-- end of figures -->"

# One row per figure: its text, where it comes from, the value before,
# and the baseline it is measured against (a text, or another benchmark).
# Sources: ("count", qmexample arguments or None for the example), or
# ("bench", name, field) with field a counter or "real_time".
ROWS = [
    ("example (x * 0.5 from 1 / (1 + 1)) through `qmhost render`, instructions per sample",
     ("count", None), "198.0", "plain C++ loop `BM_PlainCppHalf`"),
    ("`--kind half`, instructions per sample", ("count", ["--kind", "half"]), "197.9", ""),
    ("`--kind maths` (factor from data components), instructions per sample",
     ("count", ["--kind", "maths"]), "165.0", ""),
    ("`--kind chain --count 100`, instructions per sample",
     ("count", ["--kind", "chain", "--count", "100"]), "1366.0", ""),
    ("`BM_ExampleThroughThePlugin`, ns per sample", ("bench", "BM_ExampleThroughThePlugin", "per sample"), "824",
     ("bench", "BM_PlainCppHalf", "per sample")),
    ("`BM_OpenAndClose/chain_10000`, ms real time", ("bench", "BM_OpenAndClose/chain_10000", "real_time"), "1915",
     ""),
    ("`BM_OpenAndClose/example`, ms real time", ("bench", "BM_OpenAndClose/example", "real_time"), "21.1", ""),
    ("`BM_LinkedChainOf100Multipliers`, cycles per sample",
     ("bench", "BM_LinkedChainOf100Multipliers", "cycles/sample"), "6452",
     ("bench", "BM_PlainCppChainOf100Multipliers", "cycles/sample")),
    ("`BM_PolySynthVoiceComponentsFor16Voices`, cycles per voice-sample",
     ("bench", "BM_PolySynthVoiceComponentsFor16Voices", "cycles/voice-sample"), "not measured",
     ("bench", "BM_PolySynthVoiceScalarCppFor16Voices", "cycles/voice-sample")),
    ("`BM_DspCodeBiquad/DirectForm1`, cycles per sample", ("bench", "BM_DspCodeBiquad/DirectForm1", "cycles/sample"),
     "not measured", ("bench", "BM_FaustBiquad", "cycles/sample")),
    ("DSP code translator (`qmdsp`), instructions per operand of `y = x+x+...+x;`", ("translate",), "5289", ""),
]


def load_benchmarks(path):
    with open(path) as f:
        data = json.load(f)
    found = {}
    for b in data.get("benchmarks", []):
        if b.get("run_type", "iteration") == "iteration":
            # UseRealTime adds "/real_time" to a benchmark's name.
            name = b["name"]
            found[name[: -len("/real_time")] if name.endswith("/real_time") else name] = b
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
    qemu = os.environ.get("QM_QEMU") or shutil.which("qemu-i386")
    if not qemu:
        return None
    schematic = None
    if args:
        schematic = os.path.join(build, "bench", "count-" + "-".join(a.strip("-") for a in args) + ".qms")
        subprocess.run([os.path.join(build, "tools", "qmexample")] + args + [schematic], check=True,
                       stdout=subprocess.DEVNULL)
    command = [os.path.join(HERE, "qemu", "count-render.sh"), build] + ([schematic] if schematic else [])
    out = subprocess.run(command, check=True, capture_output=True, text=True,
                         env=dict(os.environ, QM_QEMU=qemu)).stdout
    return float(out.split()[0])


def count_translate(build):
    qemu = os.environ.get("QM_QEMU") or shutil.which("qemu-i386")
    if not qemu:
        return None
    out = subprocess.run([os.path.join(HERE, "qemu", "count-translate.sh"), build], check=True, capture_output=True,
                         text=True, env=dict(os.environ, QM_QEMU=qemu)).stdout
    return float(out.split()[0])


def text(value):
    if value is None:
        return "not measured"
    return f"{value:.1f}" if value < 1000 else f"{value:.0f}"


def table(build, benchmarks):
    lines = ["| figure | before | now | baseline |", "| --- | --- | --- | --- |"]
    for label, source, before, baseline in ROWS:
        if source[0] == "count":
            now = count_render(build, source[1])
        elif source[0] == "translate":
            now = count_translate(build)
        else:
            now = bench_value(benchmarks, source[1], source[2])
        if isinstance(baseline, tuple):
            baseline = f"`{baseline[1]}` {text(bench_value(benchmarks, baseline[1], baseline[2]))}"
        lines.append(f"| {label} | {before} | {text(now)} | {baseline} |")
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
    with open(doc, "w") as f:
        f.write(head + START + "\n" + table(build, benchmarks) + "\n" + END + tail)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
