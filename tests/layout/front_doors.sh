#!/usr/bin/env bash
# Each room of the game is entered by its front door: from outside game/ROOM only the
# headers named below are included. The parts of the one game record (*_fields.h) are
# the exception, and tests, benchmarks and the sound tools may look inside.
set -euo pipefail
cd "$(dirname "$0")/../.."
declare -A doors=(
  [audio]="sound.h vgz_format.h plain_waves.h"  # the two file formats are read by the sound tools too
  [match]="match.h"
  [partner]="partner.h"
  [profile]="send_score.h"
  [screens]="screens.h saved_game_format.h"  # both matches save in the one file format
  # the record and the services every room uses; the key names keys.ini and the driver's scripts share
  [shell]="shell.h game_state.h random.h settings.h service_request.h key_names.h"
  [speech]="relay.h"
)
status=0
for room in "${!doors[@]}"; do
  while IFS= read -r hit; do
    file=${hit%%:*}
    header=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$hit")
    case "$file" in game/$room/*) continue ;; esac
    case "$header" in *_fields.h) continue ;; esac
    [[ " ${doors[$room]} " == *" ${header#game/$room/} "* ]] && continue
    echo "$hit: $header is private to game/$room (use ${doors[$room]%% *})"
    status=1
  done < <(grep -rnE "#include \"game/$room/" game platform tools common relay profiletool speechswitch service \
             --include='*.cpp' --include='*.h' | grep -vE '^tools/(bench|soundgen|loudness)/' || true)
done
exit $status
