#!/usr/bin/env bash
# Every executable and shared object of the build must be ELF 32-bit i386.
set -euo pipefail
build="$1"
count=0
while IFS= read -r -d '' f; do
  desc="$(file -b "$f")"
  case "$desc" in
    ELF*)
      count=$((count + 1))
      if [[ "$desc" != *"ELF 32-bit LSB"*"Intel 80386"* ]]; then
        echo "not i386: $f: $desc"; exit 1
      fi ;;
  esac
done < <(find "$build" -path "$build/CMakeFiles" -prune -o -type f \( -perm -u+x -o -name '*.so' \) -print0)
[ "$count" -gt 0 ] || { echo "no binaries found under $build"; exit 1; }
echo "$count binaries are ELF 32-bit i386"
