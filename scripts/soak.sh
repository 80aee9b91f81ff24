#!/usr/bin/env bash
# `make soak`: for each bot level, 100 whole single-player matches (the
# player on autopilot with two allied bots against three enemies at that
# level), one seed each, several at once; then each level's figures from
# its traces (soak-report), with the share of matches the player's side
# should win against that level.
#   SOAK_SEEDS   matches per level (100)
#   SOAK_FIRST   the first seed (1): SOAK_FIRST=101 plays seeds 101 to 200
#   SOAK_JOBS    matches at once (the number of cores)
#   SOAK_LEVELS  the levels to play ("easy normal hard")
set -euo pipefail
build_dir=${1:-build}
seeds=${SOAK_SEEDS:-100}
first=${SOAK_FIRST:-1}
for n in "$seeds" "$first"; do
  [[ $n =~ ^[1-9][0-9]*$ ]] || { echo "soak: SOAK_SEEDS and SOAK_FIRST are whole numbers from 1, not \"$n\"" >&2; exit 2; }
done
jobs=${SOAK_JOBS:-$(nproc)}
levels=${SOAK_LEVELS:-easy normal hard}
out="$build_dir/soak"
rm -rf "$out"
run_one() {
  local seed=$1 build_dir=$2 dir=$3 level=$4
  local name
  name=$(printf %03d "$seed")
  if ! "$build_dir/soccer" --headless --mode single --allies 2 --enemies 3 --bot-level "$level" --autopilot \
      --until-end --seed "$seed" --data-dir "$dir/data/$seed" --trace "$dir/seed-$name.jsonl" \
      2>"$dir/seed-$name.err"; then
    echo "soak: $level seed $seed: $(tail -n 1 "$dir/seed-$name.err")"
  fi
}
export -f run_one
# The player's side's wins out of the matches played, per level.
wins_for() {
  case $1 in
    easy) echo "--blue-wins-at-least 0.80" ;;
    normal) echo "--blue-wins-at-least 0.40 --blue-wins-at-most 0.60" ;;
    hard) echo "--blue-wins-at-most 0.25" ;;
    *) echo "soak: unknown level $1" >&2; exit 2 ;;
  esac
}
status=0
for level in $levels; do
  goal=$(wins_for "$level")
  dir="$out/$level"
  mkdir -p "$dir/data"
  seq "$first" $((first + seeds - 1)) | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$build_dir" "$dir" "$level"
  echo "== level $level"
  # shellcheck disable=SC2086  # the goal is several options
  "$build_dir/soak-report" $goal "$dir" || status=1
done
exit $status
