#!/usr/bin/env bash
# `make soak`: 100 whole single-player matches (the player on autopilot with
# two allied bots against three), one seed each, as many at once as there
# are cores; then their figures from the traces (soak-report).
set -euo pipefail
build_dir=${1:-build}
seeds=${SOAK_SEEDS:-100}
jobs=${SOAK_JOBS:-$(nproc)}
out="$build_dir/soak"
rm -rf "$out"
mkdir -p "$out/data"
run_one() {
  local seed=$1 build_dir=$2 out=$3
  if ! "$build_dir/soccer" --headless --mode single --allies 2 --enemies 3 --autopilot --until-end \
      --seed "$seed" --data-dir "$out/data/$seed" --trace "$out/seed-$(printf %03d "$seed").jsonl" \
      2>"$out/seed-$(printf %03d "$seed").err"; then
    echo "soak: seed $seed: $(tail -n 1 "$out/seed-$(printf %03d "$seed").err")"
  fi
}
export -f run_one
seq 1 "$seeds" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$build_dir" "$out"
"$build_dir/soak-report" "$out"
