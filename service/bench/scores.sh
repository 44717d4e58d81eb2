#!/usr/bin/env bash
# Score posts a second and their p99 at 64 connections with every commit synced to disk
# (the service's write-ahead log with synchronous=FULL), over several runs, with the rows
# on disk counted against the posts answered "0".
#   service/bench/scores.sh [path/to/kickvox-service] [seconds per run] [runs]
# CONNS=n sets the connections (default 64); SERVICE_CORES the service's cores (default 0).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bin="${1:-$here/../../build/game/kickvox-service}"
secs="${2:-10}"
runs="${3:-5}"
conns="${CONNS:-64}"
source "$here/common.sh"
command -v python3 >/dev/null || { echo "python3 is not installed (it counts the rows)" >&2; exit 1; }
service_cores="${SERVICE_CORES:-0}"
start_service "$service_cores" --login-scores-per-minute 0 --address-scores-per-minute 0 \
  --prefix-scores-per-minute 0 --new-logins-per-address-hour 0 --new-logins-per-prefix-hour 0
fill_players
echo "data in $work ($(df --output=source,fstype "$work" | tail -1 | tr -s ' '))"
echo "service on cores $service_cores, wrk on cores $client_cores, ${secs}s per run, 2 threads, $conns connections"

rows() { python3 -c 'import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute("select count(*) from scores").fetchone()[0])' "$work/bench.db"; }
acknowledged=0
added=0
all=()
p99s=()
for r in $(seq "$runs"); do
  before=$(rows)
  wrk_run "top1 #$r" -s "$here/top1.lua" "$base/"
  all+=("$rps")
  p99s+=("$p99")
  added=$((added + $(rows) - before))
  acknowledged=$((acknowledged + answered - ${non2xx:-0}))
done
# As the game posts: one request per connection.
wrk_run "top1/c" -H "Connection: close" -s "$here/top1.lua" "$base/"
echo "posts a second over $runs runs: $(printf '%s\n' "${all[@]}" | sort -n | head -1) to" \
  "$(printf '%s\n' "${all[@]}" | sort -n | tail -1); p99: ${p99s[*]}"
echo "keep-alive runs: $acknowledged posts answered 200, $added rows added (in-flight posts at a run's end may add rows)"
