#!/bin/bash
# Runs a fuzz target for a while from the seed files of a folder.
# usage: run_fuzz_seeded.sh FUZZER SECONDS MAX_LEN SEED_DIR
set -eu
fuzzer=$1
seconds=$2
maxlen=$3
seeds=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
cp "$seeds"/* "$work/corpus/"
cd "$work"
"$fuzzer" -max_total_time="$seconds" -max_len="$maxlen" -print_final_stats=1 corpus
