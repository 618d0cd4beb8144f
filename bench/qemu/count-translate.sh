#!/usr/bin/env bash
# count-translate.sh BUILD: the instructions that the DSP code translator
# spends per operand, counted by QEMU's user-mode emulator with
# InstructionCount.c: `qmdsp` translates one line "y = x+x+...+x;" of
# 1,000 operands and one of 101,000, and the difference is divided by
# 100,000, so that loading and the start-up drop out. qmdsp's printing of
# the text (about a seventh of it) is included.
# Needs a qemu-i386 that takes -plugin, as count-render.sh does.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
qemu=${QM_QEMU:-qemu-i386}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gcc -shared -fPIC -O2 -o "$work/libinstructioncount.so" "$here/InstructionCount.c"
count() { # operands
  python3 -c "import sys; n = int(sys.argv[1]); print('streamin x; streamout y; y = x' + '+x' * (n - 1) + ';')" "$1" \
    > "$work/line.dsp"
  "$qemu" -plugin "$work/libinstructioncount.so" -d plugin -D "$work/count.log" \
    "$build/tools/qmdsp" "$work/line.dsp" >/dev/null
  sed -n "s/^instructions: //p" "$work/count.log" | tail -n 1
}
one=$(count 1000)
two=$(count 101000)
awk -v a="$one" -v b="$two" 'BEGIN { printf "%.0f instructions per operand (%d for 1,000, %d for 101,000)\n", (b - a) / 100000, a, b }'
