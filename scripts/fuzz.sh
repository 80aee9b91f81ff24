#!/usr/bin/env bash
# `make fuzz`: builds every libFuzzer target in fuzz/ with clang (address
# and undefined-behaviour sanitizers on) and runs each for a set time, a few
# at once, then prints executions and findings per target. Exits non-zero
# when any target found something; what it found is kept under
# <build>/artifacts/<target>/ until that target's next run (libFuzzer's
# crash-*, leak-*, timeout-*, oom-* files: `<build>/fuzz_<target> FILE`
# runs one again). A target stops at its first finding.
#
#   scripts/fuzz.sh [build-dir]     (default build-fuzz)
#   FUZZ_SECONDS=60                 time per target
#   FUZZ_RUNS=10000000              also stop a target after this many inputs
#   FUZZ_JOBS=6                     targets run at once (one core each)
#   FUZZ_FORK=4                     workers a target (libFuzzer's fork mode:
#                                   one run, its inputs spread over that many
#                                   processes, the executions summed)
#   FUZZ_TARGETS="data_file prefs_value"   only these
#
# Each target's corpus grows in <build>/corpus/<target>, seeded from
# fuzz/corpus/<target>; a later run starts from what an earlier one found.
#
# Coverage is narrowed for speed (CMakeLists.txt, fuzz/README.md): a few
# targets count coverage only in the layers they exist to test, and no
# target counts it inside the standard library. The sanitizers stay on
# everywhere.
#
# After room_server has run, up to 300 inputs of its corpus run again in
# one order and in the reverse, and each input's digest must match: an
# input whose outcome depends on what ran before it would not reproduce
# alone, so a mismatch counts as a finding.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-6}
runs=${FUZZ_RUNS:--1}
fork=${FUZZ_FORK:-0}
build_jobs=${FUZZ_BUILD_JOBS:-$(nproc)}

if [ -n "${FUZZ_TARGETS:-}" ]; then
  read -r -a targets <<<"$FUZZ_TARGETS"
else
  targets=()
  for src in fuzz/*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DSOCCER_FUZZ=ON >/dev/null
cmake --build "$build_dir" -j "$build_jobs" --target "${targets[@]/#/fuzz_}"

# Files a target writes (the preference stores' databases) go to a private
# temporary folder, in memory where there is one.
scratch_root=/dev/shm
[ -d "$scratch_root" ] && [ -w "$scratch_root" ] || scratch_root=${TMPDIR:-/tmp}
scratch=$(mktemp -d "$scratch_root/soccer-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Inputs larger than libFuzzer's default of 4 KiB, where a whole file is
# the input: a store's database has pages of 4 KiB.
max_len_of() {
  case "$1" in
    prefs_file) echo 20000 ;;
    animations|data_file|hud_layout) echo 12000 ;;
    *) echo 4096 ;;
  esac
}

# Sanitizer settings of a target, added to any ASAN_OPTIONS given. The
# stores' target frees about a megabyte an input (some 1,700 blocks);
# the default quarantine of 256 MiB keeps some 250 inputs'
# worth out of reuse, and faulting in the fresh pages that costs was a third
# of the target's time. 16 MiB still holds back the frees of about fifteen
# inputs, so a use after free within one input is caught as before.
asan_options_of() {
  case "$1" in
    prefs_file) echo quarantine_size_mb=16 ;;
  esac
}

run_one() {
  local target=$1 build_dir=$2 seconds=$3 scratch=$4 max_len=$5 runs=$6 fork=$7
  local corpus="$build_dir/corpus/$target" artifacts="$build_dir/artifacts/$target/"
  # What a run reports is what it found; an earlier run's findings go.
  rm -rf "$artifacts"
  mkdir -p "$corpus" "$artifacts" "$scratch/$target"
  local seeds=()
  [ -d "fuzz/corpus/$target" ] && seeds=("fuzz/corpus/$target")
  local dict=()
  case "$target" in
    animations|data_file|hud_layout|input_script) dict=("-dict=fuzz/json.dict") ;;
  esac
  local workers=()
  [ "$fork" -gt 0 ] && workers=("-fork=$fork")
  local asan
  asan=$(asan_options_of "$target")
  ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+${asan:+:}}$asan" TMPDIR="$scratch/$target" "$build_dir/fuzz_$target" "${workers[@]}" -max_total_time="$seconds" -runs="$runs" -timeout=10 -rss_limit_mb=2048 \
    -max_len="$max_len" -print_final_stats=1 -artifact_prefix="$artifacts" "${dict[@]}" "$corpus" "${seeds[@]}" \
    >"$build_dir/fuzz-$target.log" 2>&1 || true
}
export -f run_one asan_options_of

for t in "${targets[@]}"; do echo "$t $(max_len_of "$t")"; done |
  xargs -P "$jobs" -L 1 bash -c 'run_one "$1" "'"$build_dir"'" "'"$seconds"'" "'"$scratch"'" "$2" "'"$runs"'" "'"$fork"'"' _

# Prints nothing when every input of the corpus played the same in both
# orders; else the inputs that did not.
repeat_check() {
  local bin=$1 corpus=$2 work=$3
  local files=()
  mapfile -t files < <(find "$corpus" -maxdepth 1 -type f | sort | head -n 300)
  [ ${#files[@]} -gt 1 ] || return 0
  local reversed=()
  for ((i = ${#files[@]} - 1; i >= 0; i--)); do reversed+=("${files[$i]}"); done
  # libFuzzer runs the first file twice: a pair seen twice counts once, two
  # digests for one file show as one line too many.
  digests() { awk '/^Running: /{f=$2} /^digest /{print f, $2}' | sort -u; }
  SOCCER_FUZZ_DIGEST=1 "$bin" "${files[@]}" 2>&1 | digests >"$work/forward"
  SOCCER_FUZZ_DIGEST=1 "$bin" "${reversed[@]}" 2>&1 | digests >"$work/reverse"
  if [ "$(wc -l <"$work/forward")" -ne ${#files[@]} ]; then
    echo "    $(wc -l <"$work/forward") digests for ${#files[@]} inputs (one input played differently twice, or one stopped)"
    return 0
  fi
  diff "$work/forward" "$work/reverse" | sed -n 's/^< \([^ ]*\) .*/    \1 plays differently after other inputs/p'
}

status=0
printf '%-16s %14s %10s %s\n' target executions 'exec/s' findings
for t in "${targets[@]}"; do
  log="$build_dir/fuzz-$t.log"
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | tail -n 1 | grep -o '[0-9]*$' || true)
  speed=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | tail -n 1 | grep -o '[0-9]*$' || true)
  if [ "$fork" -gt 0 ]; then
    # A fork-mode run prints no final stats: its last progress line has the
    # inputs of every worker and the time they took.
    last=$(grep -E '^#[0-9]+: .* time: [0-9]+s' "$log" | tail -n 1 || true)
    runs=$(sed -nE 's/^#([0-9]+):.*/\1/p' <<<"$last")
    elapsed=$(sed -nE 's/.* time: ([0-9]+)s.*/\1/p' <<<"$last")
    speed=""
    [ -n "$runs" ] && [ -n "$elapsed" ] && [ "$elapsed" -gt 0 ] && speed=$((runs / elapsed))
  fi
  shopt -s nullglob
  found=("$build_dir/artifacts/$t/"*)
  shopt -u nullglob
  if [ ${#found[@]} -gt 0 ] || [ -z "$runs" ]; then
    status=1
    printf '%-16s %14s %10s %s\n' "$t" "${runs:-?}" "${speed:-?}" "${#found[@]} (see $log)"
    for f in "${found[@]}"; do echo "    $f"; done
  else
    printf '%-16s %14s %10s %s\n' "$t" "$runs" "$speed" none
  fi
done
for t in "${targets[@]}"; do
  [ "$t" = room_server ] || continue
  mismatches=$(repeat_check "$build_dir/fuzz_room_server" "$build_dir/corpus/room_server" "$scratch")
  if [ -n "$mismatches" ]; then
    status=1
    echo "room_server: inputs that depend on the order they run in:"
    echo "$mismatches"
  else
    echo "room_server: corpus inputs play the same in either order"
  fi
done
exit "$status"
