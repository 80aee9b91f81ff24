#!/usr/bin/env bash
# `make play`: the window when there is a display; otherwise a whole
# headless single-player match (the player on autopilot with two allied bots
# against three), told as a summary of its trace.
set -euo pipefail
build_dir=${1:-build}
if [ ! -x "$build_dir/soccer" ]; then
  echo "play: the game program is not built yet (no $build_dir/soccer)."
  exit 0
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$build_dir/soccer"
fi
exec "$build_dir/soccer" --headless --mode single --allies 2 --enemies 3 --autopilot --until-end --summary
