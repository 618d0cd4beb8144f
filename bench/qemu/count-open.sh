#!/usr/bin/env bash
# count-open.sh BUILD [ARGS...]: what opening and closing an exported
# plug-in costs (a chain of 10,000 multipliers by default; ARGS are
# qmexample's arguments), counted by QEMU's user-mode emulator, all
# threads together: `qmhost info` of that plug-in and of one exported from
# the bare example, and the difference, so that starting the program and
# loading the library drop out. It prints the instructions, the share of
# the C library's allocator in them (AllocatorShare.c), and the functions
# of the plug-in library that run the most of its instructions themselves
# (FileProfile.c; what a function calls counts for the callee), and the
# plug-in functions whose allocations cost the most (AllocatorCallers.c:
# calls and the allocator's instructions, counted for the function that
# asked, operator new and delete, the standard library's templates and
# CString passed over). Needs a
# qemu-i386 that takes -plugin, as count-render.sh does.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
shift
args=("$@")
[ ${#args[@]} -gt 0 ] || args=(--kind chain --count 10000)
qemu=${QM_QEMU:-qemu-i386}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gcc -shared -fPIC -O2 -o "$work/liballocatorshare.so" "$here/AllocatorShare.c"
gcc -shared -fPIC -O2 -o "$work/libfileprofile.so" "$here/FileProfile.c"
gcc -shared -fPIC -O2 -o "$work/liballocatorcallers.so" "$here/AllocatorCallers.c"
libc=$(readlink -f /lib/i386-linux-gnu/libc.so.6)
entries=$(nm -D --defined-only "$libc" |
  awk '$3 ~ /^(malloc|free|calloc|realloc|memalign|posix_memalign|aligned_alloc)(@|$)/ { printf "%s%s", sep, $1; sep = "," }')
"$build/tools/qmexample" "${args[@]}" "$work/big.qms" >/dev/null
"$build/tools/qmexport" --name big --code-size-limit 2000000 "$work/big.qms" "$work/big.so" >/dev/null
"$build/tools/qmexport" --name small --code-size-limit 2000000 "$here/../../examples/example.qms" "$work/small.so" >/dev/null
count() { # PLUGIN: "instructions allocator"
  QM_ALLOCATOR_LIBRARY=$libc QM_ALLOCATOR_ENTRIES=$entries \
    "$qemu" -plugin "$work/liballocatorshare.so" -d plugin -D "$work/count.log" \
    "$build/tools/qmhost" info "$1" >/dev/null
  # qmhost forks a checker that exits first: the last lines are the host's.
  echo "$(sed -n 's/^instructions: //p' "$work/count.log" | tail -n 1) $(sed -n 's/^allocator: //p' "$work/count.log" | tail -n 1)"
}
read -r big bigAlloc <<<"$(count "$work/big.so")"
read -r small smallAlloc <<<"$(count "$work/small.so")"
awk -v b="$big" -v ba="$bigAlloc" -v s="$small" -v sa="$smallAlloc" 'BEGIN {
  d = b - s; da = ba - sa
  printf "%.0f instructions to open and close, %.1f%% of them in malloc and free (%d and %d of %d and %d)\n", d, 100 * da / d, ba, sa, b, s }'
QM_PROFILE_FILES=$work/big.so "$qemu" -plugin "$work/libfileprofile.so" -d plugin -D "$work/profile.log" \
  "$build/tools/qmhost" info "$work/big.so" >/dev/null
python3 - "$work/profile.log" "$work/big.so" <<'PY'
import bisect, collections, subprocess, sys
log, library = sys.argv[1], sys.argv[2]
# The library's text lies at the file offsets of its addresses.
listing = subprocess.run(["nm", "-C", "--defined-only", library], capture_output=True, text=True).stdout
symbols = sorted((int(address, 16), name) for address, kind, name in
                 (line.split(" ", 2) for line in listing.splitlines() if line.count(" ") >= 2) if kind in "tTwW")
starts = [address for address, _ in symbols]
costs = collections.Counter()
for line in open(log):
    path, offset, count = line.split()
    if path == library:
        i = bisect.bisect_right(starts, int(offset, 16)) - 1
        costs[symbols[i][1] if i >= 0 else "?"] += int(count)
total = sum(costs.values())
print(f"{total} instructions in the plug-in library")
for name, count in costs.most_common(30):
    print(f"{100.0 * count / total:5.1f}%  {name}")
PY
python3 - "$work/big.so" "$work/skip.txt" <<'PY'
import re, subprocess, sys
library, out = sys.argv[1], sys.argv[2]
# Passed over: the call stubs, and the functions that only pass a request on.
ranges = []
sections = subprocess.run(["readelf", "-SW", library], capture_output=True, text=True).stdout
for match in re.finditer(r"\]\s+(\.plt\S*)\s+\S+\s+([0-9a-f]+)\s+([0-9a-f]+)\s+([0-9a-f]+)", sections):
    start, size = int(match.group(2), 16), int(match.group(4), 16)
    ranges.append((start, start + size))
passers = ("operator new", "operator delete", "std::", "__gnu_cxx::", "CString::", "void std::", "__")
listing = subprocess.run(["nm", "-C", "-S", "--defined-only", library], capture_output=True, text=True).stdout
for line in listing.splitlines():
    parts = line.split(" ", 3)
    if len(parts) == 4 and parts[2] in "tTwW" and parts[3].startswith(passers):
        start = int(parts[0], 16)
        ranges.append((start, start + int(parts[1], 16)))
ranges.sort()
merged = []
for start, end in ranges:
    if merged and start <= merged[-1][1]:
        merged[-1][1] = max(merged[-1][1], end)
    else:
        merged.append([start, end])
with open(out, "w") as f:
    for start, end in merged:
        f.write(f"{start:x} {end:x}\n")
PY
QM_ALLOCATOR_LIBRARY=$libc QM_ALLOCATOR_ENTRIES=$entries QM_PROFILE_FILES=$work/big.so QM_CALLER_SKIP=$work/skip.txt \
  "$qemu" -plugin "$work/liballocatorcallers.so" -d plugin -D "$work/callers.log" \
  "$build/tools/qmhost" info "$work/big.so" >/dev/null
python3 - "$work/callers.log" "$work/big.so" <<'PY'
import bisect, collections, subprocess, sys
log, library = sys.argv[1], sys.argv[2]
listing = subprocess.run(["nm", "-C", "--defined-only", library], capture_output=True, text=True).stdout
symbols = sorted((int(address, 16), name) for address, kind, name in
                 (line.split(" ", 2) for line in listing.splitlines() if line.count(" ") >= 2) if kind in "tTwW")
starts = [address for address, _ in symbols]
# qmhost forks a checker that exits first: the last process's lines are the host's.
sections, lines = [], []
for line in open(log):
    if line.strip() == "end":
        sections.append(lines)
        lines = []
    else:
        lines.append(line)
calls, costs = collections.Counter(), collections.Counter()
for line in sections[-1] if sections else []:
    fields = line.split()
    if len(fields) != 3:
        continue
    offset, count, instructions = fields
    name = "(no caller in the library)"
    if offset != "none":
        i = bisect.bisect_right(starts, int(offset, 16)) - 1
        name = symbols[i][1] if i >= 0 else "?"
    calls[name] += int(count)
    costs[name] += int(instructions)
total = sum(costs.values())
print(f"{sum(calls.values())} allocator calls, {total} instructions in them, by the plug-in function that asked")
for name, cost in costs.most_common(30):
    print(f"{100.0 * cost / max(total, 1):5.1f}% {calls[name]:9d} calls  {name}")
PY
