#!/usr/bin/env bash
# Load benchmark of kickvox-service: requests per second and p99 latency of show
# and wait with 1000 waiting players, the service pinned to one core; then hostile
# clients (slow, idle, oversized) and what they cost the others and the memory.
#   service/bench/bench.sh [path/to/kickvox-service] [seconds per run]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bin="${1:-$here/../../build/game/kickvox-service}"
secs="${2:-10}"
conns="${CONNS:-64}"
command -v wrk >/dev/null || { echo "wrk is not installed" >&2; exit 1; }
[ -x "$bin" ] || { echo "no service binary at $bin" >&2; exit 1; }

cores=$(nproc)
[ "$cores" -ge 2 ] || { echo "needs two cores: one for the service, one for wrk" >&2; exit 1; }
service_core=0
client_cores="1-$((cores > 4 ? 4 : cores - 1))"

work=$(mktemp -d)
port=$((20000 + RANDOM % 20000))
# No per-minute score limits: top1 measures the store.
taskset -c "$service_core" "$bin" --listen "127.0.0.1:$port" --db "$work/bench.db" \
  --login-scores-per-minute 0 --address-scores-per-minute 0 >"$work/service.log" 2>&1 &
pid=$!
cleanup() { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
for _ in $(seq 50); do grep -q "listening on" "$work/service.log" && break; sleep 0.1; done
base="http://127.0.0.1:$port/kickvox"

# 1000 players enter the waiting list (one curl, one connection).
for i in $(seq 0 999); do
  echo "url = \"$base/wait2.php?login=b$i%20&%20user_id=bench$i%20&f_name=First%20&l_name=Player$i\""
  echo "output = /dev/null"
done >"$work/fill.cfg"
curl -s -K "$work/fill.cfg"
reply=$(curl -s "$base/show2.php?login=b0")
echo "waiting list: 1000 players; show reply ${#reply} bytes, $(($(tr -cd '|' <<<"$reply" | wc -c) - 1)) records"
echo "service on core $service_core, wrk on cores $client_cores, ${secs}s per run, 2 threads, $conns connections"

run() {
  local name=$1; shift
  local out
  out=$(taskset -c "$client_cores" wrk -t2 -c"$conns" -d"${secs}s" --latency "$@")
  local rps p50 p99
  rps=$(awk '/^Requests\/sec:/ {print $2}' <<<"$out")
  p50=$(awk '$1 == "50%" {print $2}' <<<"$out")
  p99=$(awk '$1 == "99%" {print $2}' <<<"$out")
  printf '%-7s %10s req/s   p50 %8s   p99 %8s\n' "$name" "$rps" "$p50" "$p99"
  grep -E 'Non-2xx|Socket errors' <<<"$out" || true
}
run show "$base/show2.php?login=b0"
run wait -s "$here/wait.lua" "$base/"
run top1 -s "$here/top1.lua" "$base/"
# As the game asks: one request per connection.
run show/c -H "Connection: close" "$base/show2.php?login=b0"
run wait/c -H "Connection: close" -s "$here/wait.lua" "$base/"
# Hostile clients (python3): 200 slow and 200 idle clients while a well-behaved one asks;
# then a 300 MB header, a 300 MB body and a 1 MB URI, with the service's memory.
if command -v python3 >/dev/null; then
  taskset -c "$client_cores" python3 "$here/abuse.py" crowd 127.0.0.1 "$port" 200 200 200
  taskset -c "$client_cores" python3 "$here/abuse.py" oversize 127.0.0.1 "$port" "$pid"
else
  echo "python3 is not installed: no hostile clients"
fi
echo "waiting after the runs: $(curl -s "$base/show2.php?login=b0" | tr -cd '|' | wc -c) list separators"
