# Shared by the service's load benchmarks (sourced): start the service pinned to cores,
# fill the waiting list, run wrk and print one line of figures.
command -v wrk >/dev/null || { echo "wrk is not installed" >&2; exit 1; }
[ -x "$bin" ] || { echo "no service binary at $bin" >&2; exit 1; }
cores=$(nproc)
[ "$cores" -ge 2 ] || { echo "needs two cores: one for the service, one for wrk" >&2; exit 1; }
client_cores="1-$((cores > 4 ? 4 : cores - 1))"

# start_service CORES ARGS...: the service on a fresh file in $work, listening on $port.
start_service() {
  local on=$1; shift
  work=$(mktemp -d)
  port=$((20000 + RANDOM % 20000))
  taskset -c "$on" "$bin" --listen "127.0.0.1:$port" --db "$work/bench.db" "$@" >"$work/service.log" 2>&1 &
  pid=$!
  trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
  for _ in $(seq 50); do grep -q "listening on" "$work/service.log" && break; sleep 0.1; done
  base="http://127.0.0.1:$port/kickvox"
}

# fill_players: 1000 players b0..b999 enter the waiting list (one curl, one connection).
fill_players() {
  for i in $(seq 0 999); do
    echo "url = \"$base/wait2.php?login=b$i%20&%20user_id=bench$i%20&f_name=First%20&l_name=Player$i\""
    echo "output = /dev/null"
  done >"$work/fill.cfg"
  curl -s -K "$work/fill.cfg"
}

# wrk_run NAME WRK-ARGS...: requests a second, p50 and p99; sets $rps, $p99, $answered and $non2xx.
wrk_run() {
  local name=$1; shift
  local out p50
  out=$(taskset -c "$client_cores" wrk -t2 -c"$conns" -d"${secs}s" --latency "$@")
  rps=$(awk '/^Requests\/sec:/ {print $2}' <<<"$out")
  p50=$(awk '$1 == "50%" {print $2}' <<<"$out")
  p99=$(awk '$1 == "99%" {print $2}' <<<"$out")
  non2xx=$(awk '/Non-2xx/ {print $NF}' <<<"$out")
  answered=$(awk '/ requests in / {print $1}' <<<"$out")
  printf '%-7s %10s req/s   p50 %8s   p99 %8s\n' "$name" "$rps" "$p50" "$p99"
  grep -E 'Non-2xx|Socket errors' <<<"$out" || true
}
