#!/usr/bin/env bash
# count-bench.sh BUILD FILTER ITEMS [ITERATIONS]: the instructions per item
# of the benchmarks of qm_bench that FILTER matches (one at a time, those
# that apply bench::FixedIterations),
# counted by QEMU's user-mode emulator with InstructionCount.c: each
# benchmark runs ITERATIONS (default 200) and twice as many iterations, and
# the difference is divided by ITERATIONS x ITEMS (the items one iteration
# processes, for example 8192 voice-samples for the poly synth's 16 voices
# of a 512-sample block), so that the set-up drops out. The count is all
# threads' together: the wavetable workers' share of the set-up moves to
# the main thread in some runs, their sum does not.
# Needs a qemu-i386 that takes -plugin, as count-render.sh does.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
filter=$2
items=$3
iterations=${4:-200}
qemu=${QM_QEMU:-qemu-i386}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gcc -shared -fPIC -O2 -o "$work/libinstructioncount.so" "$here/InstructionCount.c"
names=$("$build/bench/qm_bench" --benchmark_list_tests --benchmark_filter="$filter")
count() { # name iterations
  QM_BENCH_ITERATIONS=$2 "$qemu" -plugin "$work/libinstructioncount.so" -d plugin -D "$work/count.log" \
    "$build/bench/qm_bench" --benchmark_filter="^$1(/iterations:[0-9]+)?\$" >/dev/null 2>&1
  awk '{ sum += $NF } END { print sum }' "$work/count.log"
}
for name in $names; do
  one=$(count "$name" "$iterations")
  two=$(count "$name" $((2 * iterations)))
  awk -v n="$name" -v a="$one" -v b="$two" -v i="$iterations" -v k="$items" \
    'BEGIN { printf "%s %.2f instructions per item\n", n, (b - a) / (i * k) }'
done
