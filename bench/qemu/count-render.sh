#!/usr/bin/env bash
# count-render.sh BUILD [SCHEMATIC]: the instructions per sample that
# `qmhost render` spends on an exported plug-in (examples/example.qms by
# default), counted by QEMU's user-mode emulator with InstructionCount.c:
# one render of 1 s and one of 2 s of input at 44.1 kHz, and the difference
# divided by 44,100, so that loading, opening and closing drop out. The
# count is the rendering thread's; timer threads run for as long as the
# program does and are left out.
# Needs a qemu-i386 that takes -plugin (Debian's qemu-user, not the static
# one): QM_QEMU names it, qemu-i386 on the PATH otherwise.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
schematic=${2:-$here/../../examples/example.qms}
qemu=${QM_QEMU:-qemu-i386}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gcc -shared -fPIC -O2 -o "$work/libinstructioncount.so" "$here/InstructionCount.c"
"$build/tools/qmexport" --name count --code-size-limit 2000000 "$schematic" "$work/count.so" >/dev/null
count() { # seconds
  sox -n -r 44100 -c 1 -b 32 -e floating-point "$work/in.wav" synth "$1" sine 440 vol 0.8
  "$qemu" -plugin "$work/libinstructioncount.so" -d plugin -D "$work/count.log" \
    "$build/tools/qmhost" render "$work/count.so" --in "$work/in.wav" --out "$work/out.wav" >/dev/null
  # qmhost forks a checker that exits first: the renderer's line is the last.
  sed -n "s/^instructions: //p" "$work/count.log" | tail -n 1
}
one=$(count 1)
two=$(count 2)
awk -v a="$one" -v b="$two" 'BEGIN { printf "%.2f instructions per sample (%d for 1 s, %d for 2 s)\n", (b - a) / 44100, a, b }'
