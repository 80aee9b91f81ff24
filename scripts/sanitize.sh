#!/usr/bin/env bash
# `make sanitize`: the whole suite and three whole headless matches built
# with the address and undefined-behaviour sanitizers, in their own build
# folder. Any sanitizer report fails the run, including one from a child
# process a test started and stopped (a server, a client): every report is
# also written to a file under <build>/sanitizer-reports, and the run fails
# if that folder is not empty at the end.
#
#   scripts/sanitize.sh [build-dir]      (default build-sanitize)
#   SANITIZE_JOBS=2 scripts/sanitize.sh  (cores for building and testing)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-sanitize}
jobs=${SANITIZE_JOBS:-$(nproc)}
reports="$build_dir/sanitizer-reports"

started=$(date +%s)
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSOCCER_SANITIZE=ON >/dev/null
cmake --build "$build_dir" -j "$jobs"
built=$(date +%s)

rm -rf "$reports"
mkdir -p "$reports"
reports=$(cd "$reports" && pwd)
# halt_on_error: the first finding stops the program, so nothing runs on
# in a broken state; the log files catch what a test's own checks would not.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:exitcode=86:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:log_path=$reports/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=87:log_path=$reports/ubsan"

status=0
# The leave matrix plays forty autopilot rooms, fourteen at a time, against
# wall-clock deadlines for the moments it leaves at; slowed down by the
# sanitizers those moments do not come in time. Leaving is still checked
# here by the in-process leave tests and the other real-server runs.
ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" -LE client -E '^LeaveMatrix\.' || status=1
# The window's tests run SDL, D-Bus and Mesa's GL driver, which keep
# allocations until exit; the driver is unloaded before the leak check runs,
# so its leaks come without a stack that could tell them from ours. Those
# tests are checked for every address and undefined-behaviour fault, but
# not for leaks.
# Each window test runs its own X server and a software renderer under the
# sanitizers; with fifteen at once one lost its X connection mid-test, so
# they run at most eight at a time.
client_jobs=$((jobs < 8 ? jobs : 8))
ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" ctest --test-dir "$build_dir" --output-on-failure -j "$client_jobs" -L client ||
  status=1
tested=$(date +%s)

# Whole matches as a player runs them: the player on autopilot with two
# allies against three bots, each until the match has ended and the game
# has left by itself.
matches="$build_dir/sanitize-matches"
rm -rf "$matches"
mkdir -p "$matches"
pids=()
for seed in 1 2 3; do
  "$build_dir/soccer" --headless --mode single --allies 2 --enemies 3 --autopilot --until-end --seed "$seed" \
    --data-dir "$matches/data-$seed" --trace "$matches/seed-$seed.jsonl" \
    >"$matches/seed-$seed.out" 2>"$matches/seed-$seed.err" &
  pids+=($!)
done
for i in 0 1 2; do
  if ! wait "${pids[$i]}"; then
    echo "sanitize: match with seed $((i + 1)) failed: $(tail -n 3 "$matches/seed-$((i + 1)).err")" >&2
    status=1
  fi
done
played=$(date +%s)

shopt -s nullglob
found=("$reports"/*)
if [ ${#found[@]} -gt 0 ]; then
  echo "sanitize: ${#found[@]} sanitizer report(s):" >&2
  for f in "${found[@]}"; do
    echo "== $f" >&2
    head -n 40 "$f" >&2
  done
  status=1
fi

echo "sanitize: build $((built - started)) s, tests $((tested - built)) s, matches $((played - tested)) s," \
  "total $((played - started)) s on $jobs cores"
if [ "$status" -eq 0 ]; then
  echo "sanitize: clean"
else
  echo "sanitize: FAILED" >&2
fi
exit "$status"
