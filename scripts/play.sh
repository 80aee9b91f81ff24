#!/usr/bin/env bash
# `make play`: the window when there is a display; otherwise a headless
# single-player minute of the game, told as a summary of its trace.
set -euo pipefail
build_dir=${1:-build}
if [ ! -x "$build_dir/soccer" ]; then
  echo "play: the game program is not built yet (no $build_dir/soccer)."
  exit 0
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$build_dir/soccer"
fi
exec "$build_dir/soccer" --headless --mode single --seconds 60 --summary
