#!/usr/bin/env bash
# Each room of the game is entered by its front door: outside game/match only match.h is
# included, outside game/partner only partner.h; the parts of the one game record
# (*_fields.h) are the exception. Tests and benchmarks may look inside.
set -euo pipefail
cd "$(dirname "$0")/../.."
status=0
for room in match partner; do
  door="game/$room/$room.h"
  while IFS= read -r hit; do
    file=${hit%%:*}
    header=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$hit")
    case "$file" in game/$room/*) continue ;; esac
    case "$header" in "$door" | *_fields.h) continue ;; esac
    echo "$hit: $header is private to game/$room (use $door)"
    status=1
  done < <(grep -rnE "#include \"game/$room/" game platform tools common relay profiletool speechswitch service \
             --include='*.cpp' --include='*.h' | grep -v '^tools/bench/' || true)
done
exit $status
