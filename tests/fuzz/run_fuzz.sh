#!/bin/bash
# Runs the game.dat fuzz target for a while from a seed corpus of valid files.
# usage: run_fuzz.sh FUZZER SECONDS
set -eu
fuzzer=$1
seconds=${2:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
# Valid saves: 14 fields of 10 bytes, "%d" and a zero byte, zero filler.
field() { printf '%s' "$1"; head -c $((10 - ${#1})) /dev/zero; }
{ for v in 3 104 1 0 45 40 59 1 8 2 512 11 0 2; do field "$v"; done; } > "$work/corpus/valid1"
{ for v in 0 1 12 9 20 0 0 2 1 -1 -5 10 -3000 5; do field "$v"; done; } > "$work/corpus/valid2"
cd "$work"
"$fuzzer" -max_total_time="$seconds" -max_len=300 -print_final_stats=1 corpus
