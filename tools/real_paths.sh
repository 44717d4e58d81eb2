#!/usr/bin/env bash
# The long runs of partner play over real paths (root: network namespaces), kept out of CI:
# the direct and the relayed layout, a router that forgets idle connections after 60 s
# through an 80 s pause. Prints how long each side took to end the match on a dead path.
#   tools/real_paths.sh [BUILD]
set -euo pipefail
build=${1:-build}
[ "$(id -u)" -eq 0 ] || { echo "needs root (network namespaces)"; exit 1; }
KICKVOX_REAL_PATHS=long "$build/tests/relay_live_link_test" 2>&1 |
  grep -E '^\[ *(RUN|OK|FAILED|PASSED) *\]|ended after the cut|Failure'
