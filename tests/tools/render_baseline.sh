#!/usr/bin/env bash
# render_baseline.sh BUILD OUT.txt: writes every example kind that qmexample
# makes (and the two schematics of examples/, and DSP code of a biquad, a
# state-keeping sum and a loop), exports each as a plug-in and renders it
# with qmhost in a few host settings, and lists the SHA-256 of each
# schematic file and each render in OUT.txt, one "NAME HASH" a line. Two
# lists, made before and after a change with `diff`, show whether the
# change kept every rendered byte (and every written schematic) the same.
# The plug-in files themselves are not listed: they hold the library.
set -euo pipefail
build=$(cd "$1" && pwd)
out=$2
here=$(cd "$(dirname "$0")" && pwd)
examples=$here/../../examples
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$out"

hash() { # NAME FILE
  echo "$1 $(sha256sum "$2" | cut -d' ' -f1)" >>"$out"
}
# A render's samples, as raw floats: the file's peak chunk holds the time it was written.
hash_samples() { # NAME FILE
  echo "$1 $(sox "$2" -t raw - | sha256sum | cut -d' ' -f1)" >>"$out"
}

sox -R -n -r 44100 -c 2 -b 32 -e floating-point "$work/in.wav" synth 1.5 sine 440 sine 330 vol 0.8 \
  tremolo 3 60
midi=$examples/synth.mid

# The sampler's instrument: one looped tone of sox's (-R: the same dither in
# every run), named from the work folder
# so that the schematic is the same in every run.
sox -R -n -r 44100 -c 1 -b 16 "$work/tone.wav" synth 0.5 square 220 vol 0.5
printf '<region> sample=tone.wav lokey=0 hikey=127 pitch_keycenter=57 loop_mode=loop_continuous loop_start=100 loop_end=20000\n' \
  >"$work/inst.sfz"

cat >"$work/biquad.dsp" <<'EOF'
streamin in; streamout out;
float x1, x2, y1, y2;
float b0 = 0.2, b1 = 0.4, b2 = 0.2, a1 = -0.3, a2 = 0.1;
out = b0*in + b1*x1 + b2*x2 - a1*y1 - a2*y2;
x2 = x1; x1 = in; y2 = y1; y1 = out;
EOF
cat >"$work/state.dsp" <<'EOF'
streamin in; streamout out;
float acc, n;
acc = acc*0.99 + abs(in)*(in > 0.1) + (n == 3)*0.25;
n = n + 1; n = (n < 7)*n;
out = sqrt(acc) * sin1(in*0.5) - min(in, 0.2) + max(-in, -0.3);
EOF
cat >"$work/loop.dsp" <<'EOF'
streamin in; streamout out;
float a[8], i, s;
s = 0; i = 0;
loop(8) { a[i] = a[i]*0.5 + in*i; s = s + a[i]; i = i + 1; }
out = s * 0.125;
EOF

# name: the qmexample arguments; synths are exported with --synth.
kinds=(
  "through:--kind through" "half:--kind half" "square:--kind square" "sum:--kind sum"
  "chain:--kind chain --count 100" "fanout:--kind fanout --count 20" "maths:--kind maths"
  "logic:--kind logic" "convert:--kind convert" "afterload:--kind afterload" "wireless:--kind wireless"
  "bus:--kind bus" "select:--kind select" "matrix:--kind matrix" "synth:--kind synth" "knob:--kind knob"
  "sampler:--kind sampler --sfz inst.sfz" "controls:--kind controls" "rubytranspose:--kind rubytranspose"
  "dsp-biquad:--dspcode $work/biquad.dsp" "dsp-state:--dspcode $work/state.dsp" "dsp-loop:--dspcode $work/loop.dsp"
)
for entry in "${kinds[@]}"; do
  name=${entry%%:*}
  # shellcheck disable=SC2086
  (cd "$work" && "$build/tools/qmexample" ${entry#*:} "$work/$name.qms")
  hash "$name.qms" "$work/$name.qms"
done
cp "$examples/example.qms" "$work/example.qms"
cp "$examples/synth.qms" "$work/examplesynth.qms"

for qms in "$work"/*.qms; do
  name=$(basename "$qms" .qms)
  synth=
  case $name in synth | sampler | examplesynth | knob | controls | rubytranspose) synth=--synth ;; esac
  (cd "$work" && "$build/tools/qmexport" $synth --name "$name" "$qms" "$work/$name.so" >/dev/null)
  # The default host, a stopped transport in odd blocks, a moved song.
  settings=(
    "default:"
    "stopped:--transport stopped --block 100"
    "moved:--block 37 --tempo 97 --signature 3/4 --start 5000 --locate 20000=1000 --stop-at 40000 --play-at 50000"
  )
  for setting in "${settings[@]}"; do
    label=${setting%%:*}
    # shellcheck disable=SC2086
    (cd "$work" && "$build/tools/qmhost" render "$work/$name.so" --in "$work/in.wav" --midi "$midi" \
      --out "$work/out.wav" ${setting#*:} >/dev/null 2>"$work/err.txt") ||
      echo "$name.$label failed: $(head -c 300 "$work/err.txt")" >>"$out"
    [ -f "$work/out.wav" ] && hash_samples "$name.$label.wav" "$work/out.wav"
    rm -f "$work/out.wav"
  done
done
echo "$(wc -l <"$out") lines in $out"
