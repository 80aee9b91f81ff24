#!/usr/bin/env bash
# A fleet to try on one machine: a throwaway redis-server and three room
# servers on loopback, all in the foreground; Ctrl-C stops everything.
#
#   scripts/fleet.sh [build-dir]        (make fleet)
#   FLEET_REDIS_PORT=6390 FLEET_FIRST_PORT=27015 scripts/fleet.sh
set -euo pipefail

build="${1:-build}"
redis_port="${FLEET_REDIS_PORT:-6390}"
first_port="${FLEET_FIRST_PORT:-27015}"
server="$build/soccer-server"

command -v redis-server >/dev/null || { echo "fleet: redis-server is missing (make setup installs it)" >&2; exit 1; }
[[ -x "$server" ]] || { echo "fleet: $server is missing (make build)" >&2; exit 1; }

work="$(mktemp -d -t soccer-fleet-XXXXXX)"
pids=()
stop() {
  trap - INT TERM EXIT
  # SIGINT stops a room server at once (SIGTERM would drain: wait for its matches to end).
  for pid in "${pids[@]}"; do kill -INT "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
  echo "fleet: stopped"
}
trap stop INT TERM EXIT

redis-server --port "$redis_port" --bind 127.0.0.1 --save "" --appendonly no --dir "$work" \
  >"$work/redis.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  redis-cli -p "$redis_port" ping >/dev/null 2>&1 && break
  sleep 0.05
done
redis-cli -p "$redis_port" ping >/dev/null 2>&1 || { echo "fleet: redis-server did not start:" >&2; cat "$work/redis.log" >&2; exit 1; }

addresses=()
for i in 0 1 2; do
  port=$((first_port + i))
  "$server" --port "$port" --directory "redis://127.0.0.1:$redis_port" > >(sed "s/^/[server $i] /") 2>&1 &
  pids+=($!)
  addresses+=("127.0.0.1:$port")
done

cat <<TEXT
fleet: Redis at redis://127.0.0.1:$redis_port, room servers at ${addresses[*]}
  play through any of them:   $build/soccer --server ${addresses[0]}
  a headless quick match:     $build/soccer --headless --mode quick --region eu --server ${addresses[1]}
  the fleet's open rooms:     $server status --address ${addresses[2]}
  the directory itself:       redis-cli -p $redis_port keys 'soccer:*'
Ctrl-C stops everything.
TEXT
wait
