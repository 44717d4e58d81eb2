# Sourced by the end-to-end scripts: bounded waits for what a started program must
# have done before a script acts on it. A window found by its title may not be
# mapped yet: it cannot take the focus (BadMatch in X_SetInputFocus) nor be captured.
# Each wait polls until its condition holds or its limit in seconds (15 unless
# given) has passed, then says on stderr what did not happen and returns 1.

# wait_visible_window TITLE [SECONDS]: prints the id of the first viewable window
# whose title matches the regular expression TITLE.
wait_visible_window() {
  local title=$1 limit=${2:-15} deadline wid
  deadline=$(($(date +%s) + limit))
  while :; do
    wid=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -1) || true
    if [ -n "$wid" ]; then
      echo "$wid"
      return 0
    fi
    if [ "$(date +%s)" -ge "$deadline" ]; then
      echo "FAIL: no visible window titled '$title' after $limit s" >&2
      return 1
    fi
    sleep 0.1
  done
}

# wait_for_line FILE PATTERN WHAT [SECONDS]: until a line of FILE matches the fixed
# string PATTERN; WHAT names the event in the failure message.
wait_for_line() {
  local file=$1 pattern=$2 what=$3 limit=${4:-15} deadline
  deadline=$(($(date +%s) + limit))
  until [ -f "$file" ] && grep -qF -- "$pattern" "$file"; do
    if [ "$(date +%s)" -ge "$deadline" ]; then
      echo "FAIL: $what did not happen within $limit s" >&2
      return 1
    fi
    sleep 0.1
  done
}

# wait_wav_grown FILE MS [SECONDS]: until the WAV file that OpenAL Soft's wave backend
# is writing holds MS milliseconds more sound than when the wait began.
wait_wav_grown() {
  local file=$1 ms=$2 limit=${3:-15} deadline rate start
  deadline=$(($(date +%s) + limit))
  until [ -f "$file" ] && [ "$(stat -c %s "$file")" -ge 44 ]; do
    if [ "$(date +%s)" -ge "$deadline" ]; then
      echo "FAIL: no sound written to $file within $limit s" >&2
      return 1
    fi
    sleep 0.1
  done
  rate=$(od -An -tu4 -j28 -N4 "$file" | tr -d ' ')  # bytes per second, from the header
  start=$(stat -c %s "$file")
  until [ "$(stat -c %s "$file")" -ge $((start + rate * ms / 1000)) ]; do
    if [ "$(date +%s)" -ge "$deadline" ]; then
      echo "FAIL: less than $ms ms of sound written to $file within $limit s" >&2
      return 1
    fi
    sleep 0.1
  done
}
