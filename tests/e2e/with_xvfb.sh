#!/usr/bin/env bash
# with_xvfb.sh COMMAND...: runs COMMAND on a private Xvfb. The server picks a free
# display itself (-displayfd), so tests running side by side never collide.
set -euo pipefail
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
server=$!
read -r display <"$fifo"
rm -f "$fifo"
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true' EXIT
DISPLAY=":$display" "$@"
