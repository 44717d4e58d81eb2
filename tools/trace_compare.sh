#!/usr/bin/env bash
# Runs the match and partner tests of two builds with every game's trace recorded, and
# names the traces that differ, virtual times, ports, installation ids and temporary
# folders aside: a reshaping that should change no behaviour must leave none.
#   tools/trace_compare.sh BUILD_BEFORE BUILD_AFTER [CTEST_REGEX]
set -euo pipefail
before=$(realpath "$1")
after=$(realpath "$2")
pattern=${3:-Partner|Match|Referee|Cues|HelpClaims|Halves|KickOff|Play|Saved|Seeds|Stranger|Crossing|Cases|EachWay|Fouls}
out=$(mktemp -d)
for side in before after; do
  build=${!side}
  mkdir -p "$out/$side"
  (cd "$build" && KV_TRACE_DIR="$out/$side" ctest -j"$(nproc)" -R "$pattern" >"$out/$side.log" 2>&1) ||
    echo "$side: some tests failed (see $out/$side.log)"
done
normalise() {
  sed -E 's/"t":[0-9]+,//; s/127\.0\.0\.[0-9]+:[0-9]+/ADDRESS/g; s/user_id=[0-9a-f]+/user_id=ID/; s#/tmp/[^"]*#DIR#g' "$1"
}
differ=0
total=0
for f in "$out/before"/*.trace; do
  name=$(basename "$f")
  total=$((total + 1))
  if [ ! -f "$out/after/$name" ]; then
    echo "only before: $name"
    differ=$((differ + 1))
  elif ! cmp -s <(normalise "$f") <(normalise "$out/after/$name"); then
    echo "differs: $name ($(diff <(normalise "$f") <(normalise "$out/after/$name") | grep -c '^[<>]') lines)"
    differ=$((differ + 1))
  fi
done
echo "$total traces compared, $differ differ; kept in $out"
