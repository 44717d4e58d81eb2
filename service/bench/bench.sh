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
source "$here/common.sh"
service_core=0
# No per-minute score limits and no new-login limits (1000 players from one address): top1
# measures the store.
start_service "$service_core" --login-scores-per-minute 0 --address-scores-per-minute 0 \
  --prefix-scores-per-minute 0 --new-logins-per-address-hour 0 --new-logins-per-prefix-hour 0
fill_players
reply=$(curl -s "$base/show2.php?login=b0")
echo "waiting list: 1000 players; show reply ${#reply} bytes, $(($(tr -cd '|' <<<"$reply" | wc -c) - 1)) records"
echo "service on core $service_core, wrk on cores $client_cores, ${secs}s per run, 2 threads, $conns connections"

wrk_run show "$base/show2.php?login=b0"
wrk_run wait -s "$here/wait.lua" "$base/"
wrk_run top1 -s "$here/top1.lua" "$base/"
# As the game asks: one request per connection.
wrk_run show/c -H "Connection: close" "$base/show2.php?login=b0"
wrk_run wait/c -H "Connection: close" -s "$here/wait.lua" "$base/"
# Hostile clients (python3): 200 slow and 200 idle clients while a well-behaved one asks;
# then a 300 MB header, a 300 MB body and a 1 MB URI, with the service's memory.
if command -v python3 >/dev/null; then
  taskset -c "$client_cores" python3 "$here/abuse.py" crowd 127.0.0.1 "$port" 200 200 200
  taskset -c "$client_cores" python3 "$here/abuse.py" oversize 127.0.0.1 "$port" "$pid"
else
  echo "python3 is not installed: no hostile clients"
fi
echo "waiting after the runs: $(curl -s "$base/show2.php?login=b0" | tr -cd '|' | wc -c) list separators"
