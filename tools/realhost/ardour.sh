#!/usr/bin/env bash
# The exported example in a real host: Debian's Ardour 7, run headless.
#
#   tools/realhost/ardour.sh BUILD_DIR [RUNS]
#
# Exports examples/example.qms, lets Ardour's plug-in scanner index it,
# then, RUNS times (30 by default) with one processing thread, records two
# seconds of the dummy backend's sine into a mono track that carries the
# plug-in (ardour7-lua), renders the session (ardour7-export) and checks
# every sample of the render against the recording: half of it, exactly.
# The same runs without the plug-in (the track alone, every sample equal
# to the recording) measure how often Ardour goes wrong on its own: this
# build of Ardour corrupts its heap in many runs, with or without any
# plug-in, and aborts where it finds that (mostly while it exits), now
# and then renders a few garbage samples, and now and then hangs. Each run is reported, then
# the counts of both kinds.
#
# Fails when a tool fails outright, or when more runs with the plug-in
# than without it give a wrong render, abort, abort before the session is
# closed, or hang, by more than chance explains (compare_rates.py). The
# recording starts on a block boundary of the render: this build of
# Ardour's disk reader hands out a few garbage samples one block into a
# region that does not more often, with or without a plug-in.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ROOT="$(cd "$HERE/../.." && pwd)"
BUILD="$(cd "${1:?usage: ardour.sh BUILD_DIR [RUNS]}" && pwd)"
RUNS="${2:-30}"
PLUGIN_NAME="Quillmere Example"
MARGIN=49152 # where the recording sits in the session (record_through_plugin.lua)

WORK="$(mktemp -d "${TMPDIR:-/tmp}/qm-realhost.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
# Ardour's settings, caches and plug-in index live in the run's own folder.
export HOME="$WORK/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
export LXVST_PATH="$WORK/vst"
mkdir -p "$XDG_CONFIG_HOME/ardour7" "$LXVST_PATH"
# Both tools read this: the dummy backend shown, one processing thread.
cat >"$XDG_CONFIG_HOME/ardour7/config" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="processor-usage" value="1"/>
  </Config>
</Ardour>
EOF

"$BUILD/tools/qmexport" --name "$PLUGIN_NAME" --vendor Ostrelworks --id abcd \
  "$ROOT/examples/example.qms" "$LXVST_PATH/example.so"
# The scanner's index is valid only when it is newer than the plug-in by a
# whole second: the plug-in's time goes back a minute.
touch -d "@$(($(date +%s) - 60))" "$LXVST_PATH/example.so"
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst-scanner -q -f "$LXVST_PATH/example.so"
index="$(cat "$XDG_CACHE_HOME"/ardour7/vst/*.v2i)"
grep -q "name=\"$PLUGIN_NAME\"" <<<"$index" || { echo "ardour.sh: the scanner did not index the plug-in" >&2; exit 1; }
echo "Ardour's index: $(grep -o 'n_inputs=.*is_instrument="[01]"' <<<"$index")"

# One run: record, render, check. Prints one line; its status is a sum of
# kWrong (the render differs), kAbortedEarly (ardour7-lua aborted before
# the session was saved and closed), kAbortedAtExit (a tool aborted while
# it exited, after the session was closed or the render written; the
# render is checked all the same), kHung (a tool did not end within
# kTimeLimit seconds and was stopped) and kFailed (anything else went
# wrong).
kWrong=1 kAbortedEarly=2 kAbortedAtExit=4 kHung=16 kFailed=8
kTimeLimit=180
run() {
  local name="$1" plugin="$2" gain="$3"
  local folder="$WORK/$name" log="$WORK/$name.log"
  rm -rf "$folder" "$folder.wav"
  local status=0 exited="" result=0
  timeout -k 10 "$kTimeLimit" ardour7-lua "$HERE/record_through_plugin.lua" "$folder" "$plugin" 2 >"$log" 2>&1 \
    || status=$?
  local last
  last="$(grep -E '^(session|added|recorded|closed)$' "$log" | tail -1 || true)"
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "ardour7-lua hung after step '${last:-start}' and was stopped"
    return $kHung
  fi
  if [ "$status" -ge 128 ] && [ "$last" != closed ]; then
    echo "ardour7-lua aborted by signal $((status - 128)) after step '${last:-start}'"
    return $kAbortedEarly
  fi
  if [ "$status" -ge 128 ]; then
    exited="; ardour7-lua aborted by signal $((status - 128)) while it exited"
    result=$kAbortedAtExit
  elif [ "$status" -ne 0 ] || [ "$last" != closed ]; then
    echo "ardour7-lua failed (status $status): $(grep -E '^Error' "$log" | head -1)"
    return $kFailed
  fi
  local recording
  recording="$(find "$folder/interchange" -name '*.wav' | head -1)"
  status=0
  timeout -k 10 "$kTimeLimit" ardour7-export -b float -o "$folder.wav" "$folder" qm >"$WORK/$name.export.log" 2>&1 \
    || status=$?
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "ardour7-export hung and was stopped$exited"
    return $((result | kHung))
  fi
  if [ ! -s "$folder.wav" ] || { [ "$status" -ne 0 ] && [ "$status" -lt 128 ]; }; then
    echo "ardour7-export failed (status $status)$exited"
    return $((result | kFailed))
  fi
  if [ "$status" -ge 128 ]; then
    exited="$exited; ardour7-export aborted by signal $((status - 128)) while it exited"
    result=$kAbortedAtExit
  fi
  local check
  if ! check="$(/usr/bin/python3 "$HERE/check_render.py" "$recording" "$folder.wav" "$gain" "$MARGIN" 2>&1)"; then
    echo "wrong render: $check$exited"
    return $((result | kWrong))
  fi
  echo "$check$exited"
  return $result
}

declare -A wrong early atexit hung
failed=0
for kind in with without; do
  wrong[$kind]=0 early[$kind]=0 atexit[$kind]=0 hung[$kind]=0
  for i in $(seq 1 "$RUNS"); do
    if [ "$kind" = with ]; then
      line="$(run "$kind-$i" "$PLUGIN_NAME" 0.5)" && status=0 || status=$?
    else
      line="$(run "$kind-$i" "" 1)" && status=0 || status=$?
    fi
    printf '%-7s plug-in, run %2d: %s\n' "$kind" "$i" "$line"
    [ $((status & kWrong)) -eq 0 ] || wrong[$kind]=$((wrong[$kind] + 1))
    [ $((status & kAbortedEarly)) -eq 0 ] || early[$kind]=$((early[$kind] + 1))
    [ $((status & kAbortedAtExit)) -eq 0 ] || atexit[$kind]=$((atexit[$kind] + 1))
    [ $((status & kHung)) -eq 0 ] || hung[$kind]=$((hung[$kind] + 1))
    [ $((status & kFailed)) -eq 0 ] || failed=1
  done
done

for kind in with without; do
  echo "$kind the plug-in: ${wrong[$kind]} of $RUNS renders wrong; $((early[$kind] + atexit[$kind])) runs aborted" \
    "(${early[$kind]} before the session was closed, ${atexit[$kind]} while a tool exited); ${hung[$kind]} hung"
done
# Ardour's own faults show without the plug-in too; the plug-in must add none
# that chance does not explain.
compare() { "$HERE/compare_rates.py" "$1" "$2" "$3" "$RUNS" || failed=1; }
compare "wrong renders" "${wrong[with]}" "${wrong[without]}"
compare "runs aborted" "$((early[with] + atexit[with]))" "$((early[without] + atexit[without]))"
compare "runs aborted before the session was closed" "${early[with]}" "${early[without]}"
compare "runs hung" "${hung[with]}" "${hung[without]}"
exit "$failed"
