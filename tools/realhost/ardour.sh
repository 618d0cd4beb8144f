#!/usr/bin/env bash
# The exported example in a real host: Debian's Ardour 7, run headless.
#
#   tools/realhost/ardour.sh BUILD_DIR [RUNS]
#
# Exports examples/example.qms, lets Ardour's plug-in scanner index it
# and the plug-in qmedit's export dialog writes (the qmedit export test),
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
# Then plays the exported synth (tools/realhost/play_synth.lua) in a
# session with the example effect, the Ruby transposer before the synth,
# and reopens a session with the knob example's knob set: see below.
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
# The run's folder goes when the run ends well; a failed run keeps it for
# its logs.
trap '[ "${failed:-1}" -ne 0 ] || rm -rf "$WORK"' EXIT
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
# scan PLUGIN.so NAME: Ardour's plug-in scanner indexes the plug-in, which
# must be in the index under NAME. The scanner's index is valid only when
# it is newer than the plug-in by a whole second: the plug-in's time goes
# back a minute.
scan() {
  touch -d "@$(($(date +%s) - 60))" "$1"
  LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst-scanner -q -f "$1"
  grep -q "name=\"$2\"" "$XDG_CACHE_HOME"/ardour7/vst/*.v2i \
    || { echo "ardour.sh: the scanner did not index $1 as $2" >&2; exit 1; }
}
scan "$LXVST_PATH/example.so" "$PLUGIN_NAME"
index="$(cat "$XDG_CACHE_HOME"/ardour7/vst/*.v2i)"
echo "Ardour's index: $(grep -o 'n_inputs=.*is_instrument="[01]"' <<<"$index")"

# A plug-in made the way a user makes one: qmedit's export dialog, driven
# under the tool tests' own X server (the test keeps a copy of its file).
QM_KEEP_EXPORT="$LXVST_PATH/halver.so" "$BUILD/tests/qm_tests_tools" \
  --gtest_filter='QmeditExport.CtrlEExportsThePluginIntoDotVst*' >"$WORK/qmedit-export.log" 2>&1 \
  || { echo "ardour.sh: qmedit's export test failed (log: $WORK/qmedit-export.log)" >&2; exit 1; }
[ -f "$LXVST_PATH/halver.so" ] || { echo "ardour.sh: qmedit's export test wrote no plug-in" >&2; exit 1; }
scan "$LXVST_PATH/halver.so" Halver
echo "Ardour's index of qmedit's export: $(grep -h -o 'name="Halver".*is_instrument="[01]"' "$XDG_CACHE_HOME"/ardour7/vst/*.v2i)"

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

# The synth as an instrument, next to the example effect in one session:
# the notes recorded into a MIDI region and rendered, every note's pitch
# checked; then the session is loaded, the synth's cutoff lowered and saved,
# loaded again to read it back, and rendered again: darker. Ardour's own
# aborts (see above) are met with up to kAttempts tries of each step.
SYNTH_NAME="Quillmere Synth" # the label of examples/synth.qms, qmexport's default name
NOTES=(60 64 67 72 57)
LOW_CUTOFF=0.2
kAttempts=5
"$BUILD/tools/qmexport" --synth --vendor Ostrelworks "$ROOT/examples/synth.qms" "$LXVST_PATH/synth.so"
scan "$LXVST_PATH/synth.so" "$SYNTH_NAME"
index="$(cat "$XDG_CACHE_HOME"/ardour7/vst/*.v2i)"
echo "Ardour's index of the synth: $(grep -A3 "name=\"$SYNTH_NAME\"" <<<"$index" | grep -o 'is_instrument="[01]"')"

# attempt LOG COMMAND...: runs the command until it ends well, at most
# kAttempts times; the log of the last try stays. With FRESH set to a
# folder, each try starts without it (a try that aborted may have left a
# half-made session there, which Ardour refuses to create anew).
attempt() {
  local log="$1" i
  shift
  for i in $(seq 1 "$kAttempts"); do
    [ -z "${FRESH:-}" ] || rm -rf "$FRESH"
    if timeout -k 10 "$kTimeLimit" "$@" >"$log" 2>&1 && grep -q '^closed$' "$log"; then
      return 0
    fi
    echo "try $i of $* failed: $(tail -1 "$log")"
  done
  return 1
}
# ardour7-lua reads options after the script's name too (and crashes on
# the script's own, such as --set): "--" ends its options.
# render SESSION OUT.wav: Ardour renders the session from ardour7-lua
# (play_synth.lua --render), in which MIDI regions play.
render() {
  rm -f "$2"
  attempt "$2.log" ardour7-lua -- "$HERE/play_synth.lua" "$1" --render "$(dirname "$2")" "$(basename "$2" .wav)" \
    && [ -s "$2" ] && return 0
  echo "ardour.sh: Ardour made no render of $1" >&2
  return 1
}
# parameter_is LOG NAME VALUE: the last value plugin_parameter.lua printed
# for the parameter NAME is VALUE (to 1e-3: Ardour prints a float).
parameter_is() {
  local line
  line="$(grep "^parameter [0-9]* $2 = " "$1" | tail -1)" || return 1
  echo "$line"
  /usr/bin/python3 -c 'import sys; sys.exit(abs(float(sys.argv[1].split("= ")[1]) - float(sys.argv[2])) > 1e-3)' \
    "$line" "$3"
}
session="$WORK/synth"
synth_failed=0
if FRESH="$session" attempt "$WORK/synth.log" ardour7-lua -- "$HERE/play_synth.lua" "$session" "$SYNTH_NAME" "$PLUGIN_NAME" "${NOTES[@]}" \
  && render "$session" "$WORK/synth.wav" \
  && /usr/bin/python3 "$HERE/check_synth_render.py" "$WORK/synth.wav" "$MARGIN" "${NOTES[@]}"; then
  echo "synth: every note at its pitch"
else
  synth_failed=1
fi
# The session as the synth made it, for the transposer below.
[ "$synth_failed" -ne 0 ] || cp -a "$session" "$WORK/transpose"
if [ "$synth_failed" -eq 0 ] \
  && attempt "$WORK/set.log" ardour7-lua -- "$HERE/plugin_parameter.lua" "$session" Synth Cutoff "$LOW_CUTOFF" \
  && attempt "$WORK/get.log" ardour7-lua -- "$HERE/plugin_parameter.lua" "$session" Synth Cutoff \
  && parameter_is "$WORK/get.log" Cutoff "$LOW_CUTOFF" \
  && render "$session" "$WORK/synth-dark.wav" \
  && /usr/bin/python3 "$HERE/check_synth_render.py" "$WORK/synth-dark.wav" "$MARGIN" "${NOTES[@]}" \
    --brighter-than "$WORK/synth.wav"; then
  echo "synth: the changed cutoff was saved, reloaded and heard"
else
  synth_failed=1
fi
# The synth's programs and parameters as Ardour sees them: the five
# parameters and three programs of tools/qmexample/SynthExample.h, listed by
# Ardour from the loaded session, and the five parameters in the session's
# saved state.
if [ "$synth_failed" -eq 0 ] \
  && attempt "$WORK/describe.log" ardour7-lua -- "$HERE/play_synth.lua" "$session" --describe Warm Bright Pad \
  && [ "$(grep -c '^parameter ' "$WORK/describe.log")" -eq 5 ] \
  && grep -q '^parameter 0 Cutoff' "$WORK/describe.log" \
  && grep -q '^preset Warm VST:[0-9]*:0000$' "$WORK/describe.log" \
  && grep -q '^preset Bright VST:[0-9]*:0001$' "$WORK/describe.log" \
  && grep -q '^preset Pad VST:[0-9]*:0002$' "$WORK/describe.log" \
  && /usr/bin/python3 "$HERE/check_session_parameters.py" "$session/qm.ardour" "$SYNTH_NAME" \
    Cutoff Reso Attack Release Volume; then
  echo "synth: Ardour lists its 5 parameters and 3 programs, and the session keeps the parameters"
else
  echo "ardour.sh: Ardour does not show the synth's programs and parameters (see $WORK/describe.log)" >&2
  synth_failed=1
fi
[ "$synth_failed" -eq 0 ] || { echo "ardour.sh: the synth failed in Ardour (logs in $WORK)" >&2; failed=1; }

# The Ruby transposer (qmexample --kind rubytranspose) as a MIDI effect:
# put before the synth on the synth's track, it hears the region's notes
# and sends each one kRubyTransposeSemitones (7) higher on to the synth,
# which must sound at the transposed pitches and at none of the notes it
# was given. Ardour gives a plug-in a MIDI
# output only when it says it sends MIDI: the index shows what it took.
TRANSPOSE_NAME="Quillmere Transpose" TRANSPOSE_SEMITONES=7
transposed=()
for note in "${NOTES[@]}"; do transposed+=($((note + TRANSPOSE_SEMITONES))); done
"$BUILD/tools/qmexample" --kind rubytranspose "$WORK/transpose.qms"
"$BUILD/tools/qmexport" --name "$TRANSPOSE_NAME" --vendor Ostrelworks --id qmtr "$WORK/transpose.qms" \
  "$LXVST_PATH/transpose.so"
scan "$LXVST_PATH/transpose.so" "$TRANSPOSE_NAME"
if [ "$synth_failed" -ne 0 ]; then
  echo "ardour.sh: the transposer is not tried: the synth's session failed" >&2
  failed=1
elif grep -A3 "name=\"$TRANSPOSE_NAME\"" "$XDG_CACHE_HOME"/ardour7/vst/*.v2i | grep -q 'n_midi_outputs="1"' \
  && attempt "$WORK/before.log" ardour7-lua -- "$HERE/play_synth.lua" "$WORK/transpose" --before "$TRANSPOSE_NAME" \
  && render "$WORK/transpose" "$WORK/transposed.wav" \
  && /usr/bin/python3 "$HERE/check_synth_render.py" "$WORK/transposed.wav" "$MARGIN" "${transposed[@]}" \
    --none-at "-$TRANSPOSE_SEMITONES"; then
  echo "transposer: the synth after it sounds every note $TRANSPOSE_SEMITONES semitones higher"
else
  echo "ardour.sh: the synth after the transposer does not sound the transposed notes (logs in $WORK)" >&2
  failed=1
fi

# The knob example's state across a session reopen: the parameter "Knob"
# (the knob's value and the gain, 0.5 at first) is set in Ardour's mixer
# control on a track that recorded the dummy backend's sine, the session
# saved and closed; reopened, Ardour reads it back, the saved session holds
# the plug-in's chunk (Ardour keeps a plug-in's state as the chunk when the
# plug-in says it has one), and the render of the reopened session
# (ardour7-export) is the recording times that gain.
KNOB_NAME="Quillmere Knob" KNOB_GAIN=0.25
"$BUILD/tools/qmexample" --kind knob "$WORK/knob.qms"
"$BUILD/tools/qmexport" --name "$KNOB_NAME" --vendor Ostrelworks --id qmkn "$WORK/knob.qms" "$LXVST_PATH/knob.so"
scan "$LXVST_PATH/knob.so" "$KNOB_NAME"
# export_render SESSION OUT.wav: ardour7-export renders the session as
# 32-bit floats; an abort while it exits, after the render is written, is
# Ardour's own (see above) and met with up to kAttempts tries.
export_render() {
  local i status
  for i in $(seq 1 "$kAttempts"); do
    rm -f "$2"
    status=0
    timeout -k 10 "$kTimeLimit" ardour7-export -b float -o "$2" "$1" qm >"$2.log" 2>&1 || status=$?
    if [ -s "$2" ] && [ "$status" -eq 0 ]; then
      return 0
    fi
    echo "try $i of ardour7-export $1 failed (status $status): $(tail -1 "$2.log")"
  done
  return 1
}
knob="$WORK/knob"
if FRESH="$knob" attempt "$WORK/knob-record.log" ardour7-lua -- "$HERE/record_through_plugin.lua" "$knob" "$KNOB_NAME" 2 \
  && attempt "$WORK/knob-set.log" ardour7-lua -- "$HERE/plugin_parameter.lua" "$knob" Sine Knob "$KNOB_GAIN" \
  && attempt "$WORK/knob-get.log" ardour7-lua -- "$HERE/plugin_parameter.lua" "$knob" Sine Knob \
  && parameter_is "$WORK/knob-get.log" Knob "$KNOB_GAIN" \
  && /usr/bin/python3 "$HERE/check_session_parameters.py" --with-chunk "$knob/qm.ardour" "$KNOB_NAME" Knob \
  && export_render "$knob" "$WORK/knob.wav" \
  && /usr/bin/python3 "$HERE/check_render.py" "$(find "$knob/interchange" -name '*.wav' | head -1)" "$WORK/knob.wav" \
    "$KNOB_GAIN" "$MARGIN"; then
  echo "knob: the value set in Ardour came back from the reopened session, and its render has that gain"
else
  echo "ardour.sh: the knob's value did not survive the session's reopen (logs in $WORK)" >&2
  failed=1
fi
exit "$failed"
