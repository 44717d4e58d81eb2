#!/bin/bash
# Runs the three partner-play fuzz targets side by side, each for SECONDS (default 600),
# each on its own corpus under BUILD/fuzz-corpus (started from the seed inputs and kept
# from run to run), then prints each target's runs, coverage and findings. A finding
# leaves its input beside the corpus as partner_TARGET-crash-... and fails the script.
# usage: tests/fuzz/run_partner_fuzz.sh [SECONDS] [BUILD]
set -u
seconds=${1:-600}
build=$(cd "${2:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
out=$build/fuzz-corpus
mkdir -p "$out"
declare -A pids
for target in match select chat; do
  corpus=$out/partner_$target
  mkdir -p "$corpus"
  cp -n "$here"/seeds/partner/* "$corpus"/
  (cd "$out" && exec "$build/tests/partner_${target}_fuzz" -max_total_time="$seconds" -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$out/partner_$target-" "$corpus" >"$out/partner_$target.log" 2>&1) &
  pids[$target]=$!
done
status=0
for target in match select chat; do
  wait "${pids[$target]}" || status=1
  log=$out/partner_$target.log
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  cov=$(grep -o 'cov: [0-9]* ft: [0-9]* corp: [0-9]*' "$log" | tail -1)
  edges=$(grep -o 'inline 8-bit counters): [0-9]*' "$log" | head -1 | grep -o '[0-9]*$')
  echo "partner_${target}_fuzz: ${runs:-?} runs, ${cov:-no coverage line} (of ${edges:-?} edges), log $log"
  grep -E 'ERROR|finding|deadly signal' "$log" | head -5
done
exit $status
