#!/usr/bin/env bash
# `make bench`: runs every benchmark program that was built.
set -euo pipefail
build_dir=${1:-build}
shopt -s nullglob
ran=0
for b in "$build_dir"/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b"
  ran=$((ran + 1))
done
[ "$ran" -gt 0 ] || echo "bench: no benchmark programs built"
