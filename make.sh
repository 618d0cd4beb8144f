#!/usr/bin/env bash
# Quillmere: set-up, build and run in one script.
#
#   ./make.sh          install what is missing, build, run the main job
#   ./make.sh test     install what is missing, build, run every test
#                      (32-bit programs natively where the kernel runs them)
#   ./make.sh test-qemu
#                      the same with every 32-bit program under qemu-i386,
#                      as on a kernel that refuses them (QM_EMULATE=1 does
#                      this for any command, for the whole machine while it
#                      runs; test-qemu keeps it to its own processes where
#                      the kernel allows)
#   ./make.sh build    install what is missing and build only
#   ./make.sh bench    build and run the benchmarks
#   ./make.sh fuzz [SECONDS]
#                      build the libFuzzer programs (clang, AddressSanitizer)
#                      and run each for SECONDS (default 60) on a copy of its
#                      corpus in fuzz/corpus; inputs that crash are kept
#                      under the fuzz build's artifacts/ folder
#   ./make.sh memcheck [PROGRAM...]
#                      build and run every test program (or the named ones,
#                      qm_tests_X) under valgrind memcheck
#   ./make.sh helgrind [PROGRAM...]
#                      the same for the threaded test programs under helgrind
#   ./make.sh realhost install Ardour 7 (large) and run the exported example
#                      effect and synth in it headless (tools/realhost/ardour.sh);
#                      not part of test
#
# Safe to run again: packages are installed only when dpkg does not know them.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# ccache: hits across checkouts in different folders (CI clones afresh).
export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1
BUILD="${QM_BUILD_DIR:-$ROOT/build}"

# Tools that run on the build machine itself.
HOST_PACKAGES=(
  gcc-multilib g++-multilib cmake ninja-build ccache pkg-config
  binutils file xxd sox unzip qemu-user-static valgrind clang-format
  libxbyak-dev
  python3-numpy python3-scipy faust
  fonts-liberation2 librsvg2-bin xvfb xdotool xclip pngcheck libimage-exiftool-perl
  # Reference images and read-backs of the bitmap tests (called by full path:
  # a stand-in may shadow convert on the PATH).
  imagemagick
  socat netcat-openbsd curl openssl
  # The audio file tests make and decode MP3 files with these.
  lame mpg123
  # The audio-device tests' JACK server: the machine's own build serves the
  # 32-bit clients; jackd2:i386 would replace the machine's python3.
  jackd2
  # bench/qemu/count-render.sh counts instructions with its -plugin.
  qemu-user
  # The vision tests: clips read back with ffprobe, OpenCV's Haar cascades
  # and the pictures of its documentation (a face among them). OpenCV's
  # Python binding is left out: it would replace the i386 OpenCV.
  ffmpeg opencv-data opencv-doc
)

# Libraries the 32-bit library links or its tests use.
I386_PACKAGES=(
  libboost-dev
  ruby3.1-dev libruby3.1
  zlib1g-dev libminizip-dev
  libcairo2-dev libpango1.0-dev libgdk-pixbuf-2.0-dev librsvg2-dev libfontconfig-dev
  libmpg123-dev libopencv-dev libvlc-dev
  vlc-plugin-base
  portaudio19-dev libjack-jackd2-dev libasound2-dev
  libcurl4-openssl-dev libhidapi-dev libftdi1-dev libevdev-dev
  libx11-dev libxtst-dev libxres-dev libsndfile1-dev
  dpf-plugins-vst
  libgtest-dev libgmock-dev libbenchmark-dev libasmjit-dev
  libfftw3-dev
  libc6-dbg
  # The vision module's motion templates (optflow).
  libopencv-contrib-dev
  # Monitors and their work areas (loaded on first use).
  libxrandr2
)

# Only ./make.sh fuzz needs these: clang and its 32-bit libFuzzer runtime.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# Only ./make.sh realhost needs these: a real host (large), numpy for
# checking its renders and scipy for comparing its abort rates.
REALHOST_PACKAGES=(ardour:i386 python3-numpy python3-scipy)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

setup() {
  local missing=()
  local p
  for p in "${HOST_PACKAGES[@]}" "$@"; do
    # A package installed for both architectures must be named with one.
    dpkg -s "$p" >/dev/null 2>&1 || dpkg -s "$p:$(dpkg --print-architecture)" >/dev/null 2>&1 \
      || missing+=("$p")
  done
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
    NEED_UPDATE=1
  fi
  for p in "${I386_PACKAGES[@]}"; do
    dpkg -s "$p:i386" >/dev/null 2>&1 || missing+=("$p:i386")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "make.sh: installing ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# Some virtual machines' kernels refuse 32-bit x86 programs ("Exec format
# error") although the processor runs them. There the i386 ELF format is
# handed to qemu's user-mode emulator through binfmt_misc, so that the tests,
# the tools and the code the assembler generates run unchanged. Where the
# kernel runs them itself they run natively, also when an earlier run left
# the fallback registered (it is switched off then); QM_EMULATE=1 (what
# `./make.sh test-qemu` sets) runs them under qemu all the same, for the
# duration of this run only.
QM_BINFMT=/proc/sys/fs/binfmt_misc

ensure_i386_exec() {
  local probe="${TMPDIR:-/tmp}/qm-i386-probe.$$"
  printf 'int main(void){return 0;}\n' | gcc -m32 -x c - -o "$probe"
  # What the kernel does with the probe when the fallback is out of the way.
  local native=0
  if i386_runs_under_qemu; then
    set_qemu_fallback 0
    if "$probe" 2>/dev/null; then native=1; fi
    [ "$native" = 1 ] || set_qemu_fallback 1
  elif "$probe" 2>/dev/null; then
    native=1
  fi
  if [ "$native" = 1 ] && [ "${QM_EMULATE:-0}" != 1 ]; then
    QM_EMULATED=OFF
  else
    QM_EMULATED=ON
    if [ "$native" = 1 ]; then
      echo "make.sh: QM_EMULATE=1: running 32-bit programs under qemu-i386 although this kernel runs them"
      # The machine runs them natively again once this run ends.
      trap 'set_qemu_fallback 0' EXIT
    else
      echo "make.sh: this kernel does not run 32-bit x86 programs; running them under qemu-i386"
    fi
    register_qemu_fallback
    "$probe" || { echo "make.sh: cannot run 32-bit x86 programs" >&2; rm -f "$probe"; exit 1; }
  fi
  rm -f "$probe"
  refresh_i386_caches
}

# True when a user namespace may mount a binfmt_misc of its own.
private_binfmt_works() {
  unshare --user --map-root-user --mount --propagation private \
    sh -c 'mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc' 2>/dev/null
}

# Hands i386 ELF programs to qemu-i386-static (binfmt_misc), registering
# the entry where no earlier run did.
register_qemu_fallback() {
  [ -f "$QM_BINFMT/register" ] || as_root mount -t binfmt_misc binfmt_misc "$QM_BINFMT"
  if [ ! -e "$QM_BINFMT/qemu-i386" ]; then
    printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' \
      | as_root tee "$QM_BINFMT/register" >/dev/null
  fi
  set_qemu_fallback 1
}

# Switches the registered fallback on (1) or off (0).
set_qemu_fallback() {
  [ -e "$QM_BINFMT/qemu-i386" ] && echo "$1" | as_root tee "$QM_BINFMT/qemu-i386" >/dev/null
  return 0
}

# The i386 packages' install triggers run 32-bit programs. Packages installed
# before the qemu fallback was registered (a fresh machine installs them
# first) were left with an empty gdk-pixbuf loader cache, and gdk-pixbuf then
# knows no image format: rebuild it.
refresh_i386_caches() {
  local pixbuf=/usr/lib/i386-linux-gnu/gdk-pixbuf-2.0
  if [ -x "$pixbuf/gdk-pixbuf-query-loaders" ] && [ ! -s "$pixbuf/2.10.0/loaders.cache" ]; then
    as_root "$pixbuf/gdk-pixbuf-query-loaders" --update-cache
  fi
}

# True when i386 programs are handed to qemu (make.sh's fallback, registered
# by this or an earlier run); the kernel then does not run them itself.
i386_runs_under_qemu() {
  local misc="$QM_BINFMT/qemu-i386"
  [ -e "$misc" ] && [ "$(head -n 1 "$misc")" = enabled ]
}

# Valgrind runs a 32-bit program itself, so it needs a kernel that runs
# 32-bit x86 code; where make.sh fell back to qemu it cannot.
require_native_i386() {
  if i386_runs_under_qemu; then
    echo "make.sh: $1 needs a kernel that runs 32-bit x86 programs itself;" \
      "here they run under qemu-i386 (binfmt_misc), which valgrind cannot follow" >&2
    exit 1
  fi
}

# Runs test programs under a valgrind tool, all tests of a program (or of one
# of its parts) in one process, several at a time. Valgrind's reports go into
# the program's output, next to the test that caused them: one log per
# program or part in $BUILD/TOOL/, one line per program or part here. Fails
# when a program's tests fail, valgrind reports anything that
# tests/valgrind.supp does not name, or a program runs longer than
# QM_VALGRIND_TIMEOUT seconds (default 2700; valgrind runs a program some 20
# to 100 times slower than it runs natively). QM_VALGRIND_JOBS programs run
# at once (default: one per processor).
# Arguments: the programs, each optionally as PROGRAM@K/N, the K-th of N parts
# of its tests (of the tests in the order the program lists them, those whose
# place i has i mod N = K).
run_valgrind() {
  local tool="$1"
  shift
  if [ $# -eq 0 ]; then
    echo "make.sh: $tool: no test program to run" >&2
    exit 2
  fi
  local logs="$BUILD/$tool"
  rm -rf "$logs"
  mkdir -p "$logs"
  export QM_VALGRIND_TOOL="$tool" QM_VALGRIND_LOGS="$logs" QM_VALGRIND_SUPP="$ROOT/tests/valgrind.supp"
  export QM_VALGRIND_TIMEOUT="${QM_VALGRIND_TIMEOUT:-2700}"
  # shellcheck disable=SC2016
  if ! printf '%s\n' "$@" | xargs -P "${QM_VALGRIND_JOBS:-$(nproc)}" -I{} bash -c '
    program="${1%@*}"
    name="$(basename "$program")"
    filter=()
    if [ "$program" != "$1" ]; then
      # The part as a filter naming its tests (rather than GoogleTest'"'"'s
      # sharding variables, which the tests that run a test of their own
      # program in a child would pass on to it).
      part="${1##*@}"
      k="${part%/*}" n="${part#*/}"
      filter=(--gtest_filter="$("$program" --gtest_list_tests | awk -v k="$k" -v n="$n" '"'"'
        /^[^ ]/ { suite = $1; next }
        /^  / { if (i++ % n == k) printf "%s%s%s", (c++ ? ":" : ""), suite, $1 }'"'"')")
      name="$name.part$((k + 1))of$n"
    fi
    log="$QM_VALGRIND_LOGS/$name.log"
    # --alignment=16: the i386 ABI gives operator new 16-byte alignment,
    # which objects with SSE-aligned members rely on; valgrind gives 8.
    # --fair-sched=yes: valgrind runs one thread at a time, and without a
    # fair hand-over of its lock a thread that polls a flag (an audio loop
    # waiting for the GUI thread to finish) keeps it and the other thread
    # never runs.
    extra=(--alignment=16 --fair-sched=yes)
    if [ "$QM_VALGRIND_TOOL" = memcheck ]; then
      extra+=(--leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=definite)
    fi
    start=$SECONDS
    # A program past its time limit gets TERM, and KILL a minute later.
    timeout --kill-after=60 "$QM_VALGRIND_TIMEOUT" \
      valgrind --tool="$QM_VALGRIND_TOOL" --error-exitcode=99 --keep-debuginfo=yes --num-callers=30 \
      --suppressions="$QM_VALGRIND_SUPP" --log-fd=2 "${extra[@]}" "$program" "${filter[@]}" >"$log" 2>&1
    rc=$?
    took="$((SECONDS - start)) s"
    # The program'"'"'s own summary comes last (after those of forked children).
    errors="$(grep -o "ERROR SUMMARY: [0-9,]*" "$log" | tail -n 1 | grep -o "[0-9,]*$")"
    if [ "$rc" -eq 0 ]; then
      echo "$QM_VALGRIND_TOOL $name: clean ($took)"
    elif [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
      echo "$QM_VALGRIND_TOOL $name: still running after $QM_VALGRIND_TIMEOUT s, stopped; see $log"
      exit 1
    elif [ "$rc" -eq 99 ]; then
      echo "$QM_VALGRIND_TOOL $name: ${errors:-some} errors ($took), see $log"
      exit 1
    else
      echo "$QM_VALGRIND_TOOL $name: tests failed (exit $rc, $took), see $log"
      exit 1
    fi
  ' _ {}; then
    echo "make.sh: $tool: not clean (logs in $logs)" >&2
    exit 1
  fi
  echo "make.sh: $tool: every program clean"
}

# The programs that run in parts under each tool (PROGRAM:PARTS): whole, they
# take longer than QM_VALGRIND_TIMEOUT.
MEMCHECK_PARTS="qm_tests_tools:4 qm_tests_editor:2 qm_tests_engine:2 qm_tests_platform:2 qm_tests_components_media:2 qm_tests_components_network:2 qm_tests_components_hardware:2"
HELGRIND_PARTS="qm_tests_engine:4 qm_tests_tools:6 qm_tests_components_media:2 qm_tests_components_hardware:2"

# The programs a valgrind tool runs, as run_valgrind takes them: those too
# slow under the tool for one run within QM_VALGRIND_TIMEOUT go in parts,
# and start first, so that the longest runs do not come last. The named
# programs only when names are given (qm_tests_X, without the folder).
#   valgrind_programs TOOL "SLOW PROGRAM:PARTS ..." [NAME...]
valgrind_programs() {
  local slow="$2"
  shift 2
  local program entry name parts k
  local -A split=()
  for entry in $slow; do
    split["${entry%:*}"]="${entry#*:}"
  done
  local all=()
  mapfile -t all < <(test_programs)
  if [ $# -gt 0 ]; then
    local chosen=()
    for name in "$@"; do
      program="$BUILD/tests/$name"
      [ -x "$program" ] || { echo "make.sh: no test program $program" >&2; exit 2; }
      chosen+=("$program")
    done
    all=("${chosen[@]}")
  fi
  for program in "${all[@]}"; do
    parts="${split[$(basename "$program")]:-}"
    if [ -n "$parts" ]; then
      for ((k = 0; k < parts; ++k)); do
        echo "$program@$k/$parts"
      done
    fi
  done
  for program in "${all[@]}"; do
    [ -n "${split[$(basename "$program")]:-}" ] || echo "$program"
  done
}

# Fails unless every name given is a built test program (valgrind_programs
# runs in a subshell, where its own refusal would not end the script).
require_test_programs() {
  local name
  for name in "$@"; do
    [ -x "$BUILD/tests/$name" ] || { echo "make.sh: no test program $BUILD/tests/$name" >&2; exit 2; }
  done
}

test_programs() {
  find "$BUILD/tests" -maxdepth 1 -name 'qm_tests_*' -type f -executable | sort
}

configure() {
  if [ ! -f "$BUILD/build.ninja" ]; then
    local werror=OFF
    [ -n "${CI:-}" ] && werror=ON
    cmake -S "$ROOT" -B "$BUILD" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/i386-linux.cmake" \
      -DCMAKE_BUILD_TYPE="${QM_BUILD_TYPE:-RelWithDebInfo}" \
      -DQM_WARNINGS_AS_ERRORS="$werror" \
      -DQM_TESTS_UNDER_EMULATION="${QM_EMULATED:-OFF}"
  else
    # A build folder keeps the settings it was made with: CI's warnings and
    # whether this run's tests run under qemu follow the run.
    local settings=(-DQM_TESTS_UNDER_EMULATION="${QM_EMULATED:-OFF}")
    [ -n "${CI:-}" ] && settings+=(-DQM_WARNINGS_AS_ERRORS=ON)
    if ! grep -qx "QM_TESTS_UNDER_EMULATION:BOOL=${QM_EMULATED:-OFF}" "$BUILD/CMakeCache.txt" \
      || { [ -n "${CI:-}" ] && ! grep -qx "QM_WARNINGS_AS_ERRORS:BOOL=ON" "$BUILD/CMakeCache.txt"; }; then
      cmake -B "$BUILD" "${settings[@]}" >/dev/null
    fi
  fi
}

build() {
  setup
  ensure_i386_exec
  configure
  cmake --build "$BUILD"
}

# Builds the fuzz programs into their own folder and runs each for $1
# seconds. The corpus kept in the repo is read, never written: new inputs go
# to the build's corpus/NAME, crashing ones to artifacts/NAME/.
fuzz() {
  local seconds="${1:-60}"
  local fuzz_build="${QM_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
  setup "${FUZZ_PACKAGES[@]}"
  ensure_i386_exec
  if [ ! -f "$fuzz_build/build.ninja" ]; then
    cmake -S "$ROOT" -B "$fuzz_build" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/i386-linux-fuzz.cmake" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_FUZZ=ON
  fi
  cmake --build "$fuzz_build"
  # LeakSanitizer stops the program's threads through ptrace, which qemu's
  # user-mode emulator does not provide: its check never returns there.
  local leaks=1
  if i386_runs_under_qemu; then
    echo "make.sh: 32-bit programs run under qemu here: fuzzing without leak detection"
    leaks=0
  fi
  local failed=()
  local program name
  for program in "$fuzz_build"/fuzz/qm_fuzz_*; do
    name="${program##*/qm_fuzz_}"
    mkdir -p "$fuzz_build/corpus/$name" "$fuzz_build/artifacts/$name"
    echo "make.sh: fuzzing $name for $seconds s"
    # The seeds are also named one by one: a 32-bit libFuzzer under qemu
    # lists no file in a folder of this machine's file systems.
    local seeds
    seeds="$(find "$ROOT/fuzz/corpus/$name" "$fuzz_build/corpus/$name" -type f | paste -sd, -)"
    # Inputs up to 1 MiB, so that faults that need size are within reach;
    # an input that takes longer than 30 s counts as a hang.
    if ! ASAN_OPTIONS="detect_leaks=$leaks" LSAN_OPTIONS="suppressions=$ROOT/fuzz/lsan.supp:print_suppressions=0" \
      "$program" -detect_leaks="$leaks" -max_len=1048576 -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$fuzz_build/artifacts/$name/" ${seeds:+-seed_inputs="$seeds"} \
      "$fuzz_build/corpus/$name" "$ROOT/fuzz/corpus/$name"; then
      failed+=("$name")
    fi
  done
  if [ ${#failed[@]} -gt 0 ]; then
    echo "make.sh: fuzzing found faults in: ${failed[*]} (inputs in $fuzz_build/artifacts/)" >&2
    exit 1
  fi
}

case "${1:-run}" in
  setup) setup ;;
  build) build ;;
  test)
    build
    ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)"
    ;;
  test-qemu)
    setup
    if [ -z "${QM_QEMU_NAMESPACE:-}" ] && private_binfmt_works; then
      # A binfmt_misc of its own in a user namespace (Linux 6.7 and later):
      # qemu takes the 32-bit programs of this run only, not the machine's.
      exec unshare --user --map-root-user --mount --propagation private \
        sh -c 'mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc && QM_QEMU_NAMESPACE=1 exec "$0" test-qemu' "$0"
    fi
    QM_EMULATE=1
    build
    ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)"
    ;;
  fuzz) fuzz "${2:-60}" ;;
  memcheck)
    build
    require_native_i386 memcheck
    require_test_programs "${@:2}"
    mapfile -t programs < <(valgrind_programs memcheck "$MEMCHECK_PARTS" "${@:2}")
    run_valgrind memcheck "${programs[@]}"
    ;;
  helgrind)
    build
    require_native_i386 helgrind
    require_test_programs "${@:2}"
    # The programs whose tests start threads: the GUI thread, audio and
    # worker threads, timer threads.
    mapfile -t programs < <(valgrind_programs helgrind "$HELGRIND_PARTS" "${@:2}" | grep -v -e _components_data\$)
    run_valgrind helgrind "${programs[@]}"
    ;;
  bench)
    build
    # The figures of docs/performance.md come from this run, the medians of
    # QM_BENCH_REPETITIONS runs of each benchmark (5 by default), and from
    # the instruction counts: callgrind's where 32-bit programs run
    # natively, else qemu's where a qemu-i386 that takes -plugin is there.
    "$BUILD/bench/qm_bench" --benchmark_repetitions="${QM_BENCH_REPETITIONS:-5}" \
      --benchmark_out="$BUILD/bench/qm_bench.json" --benchmark_out_format=json
    python3 "$ROOT/bench/performance_table.py" "$BUILD" "$BUILD/bench/qm_bench.json" "$ROOT/docs/performance.md"
    ;;
  realhost)
    build
    setup "${REALHOST_PACKAGES[@]}"
    "$ROOT/tools/realhost/ardour.sh" "$BUILD" "${QM_REALHOST_RUNS:-30}"
    ;;
  run)
    build
    "$BUILD/tools/qmexport" --name "Quillmere Example" --vendor Ostrelworks --id abcd \
      "$ROOT/examples/example.qms" "$BUILD/example.so"
    "$BUILD/tools/qmhost" info "$BUILD/example.so"
    sox -n -r 44100 -c 1 -b 32 -e floating-point "$BUILD/example-in.wav" synth 1 sine 440 vol 0.8
    "$BUILD/tools/qmhost" render "$BUILD/example.so" --in "$BUILD/example-in.wav" --out "$BUILD/example.wav"
    echo "input  $BUILD/example-in.wav: $(sox "$BUILD/example-in.wav" -n stat 2>&1 | grep 'Maximum amplitude')"
    echo "output $BUILD/example.wav: $(sox "$BUILD/example.wav" -n stat 2>&1 | grep 'Maximum amplitude')"
    # The instrument: the synth example played from the example song.
    "$BUILD/tools/qmexport" --synth --vendor Ostrelworks "$ROOT/examples/synth.qms" "$BUILD/synth.so"
    "$BUILD/tools/qmhost" info "$BUILD/synth.so"
    "$BUILD/tools/qmhost" render "$BUILD/synth.so" --midi "$ROOT/examples/synth.mid" --out "$BUILD/synth.wav" \
      --rate 48000 --seconds 7.5
    echo "pitches of $BUILD/synth.wav (note, start s, expected Hz, measured Hz, error %):"
    /usr/bin/python3 "$ROOT/tools/synth/pitches.py" "$ROOT/examples/synth.mid" "$BUILD/synth.wav"
    "$BUILD/tools/qmdraw" "$ROOT/examples/synth.qms" "$BUILD/synth.png"
    echo "schematic drawn into $BUILD/synth.png"
    ;;
  *)
    echo "usage: ./make.sh [run|test|test-qemu|build|setup|bench|memcheck|helgrind|fuzz [SECONDS]|realhost]" >&2
    exit 2
    ;;
esac
