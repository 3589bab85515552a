#!/usr/bin/env bash
# scripts/run's check of the display it was handed (display_answers in
# scripts/common.sh): a display nobody serves and one whose server takes the
# connection but never answers are refused within the check's bound, so the
# script falls back to Xvfb; a display served by Xvfb is taken.
# Usage: run_display_test.sh <source tree>
set -euo pipefail
SRC="$1"
source "$SRC/scripts/common.sh"

# A display number with no server: neither its socket nor its TCP port in use.
free_display() {
  local n
  for n in $(seq 190 260); do
    [ -e "/tmp/.X11-unix/X$n" ] && continue
    grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix 2>/dev/null && continue
    [ -e "/tmp/.X$n-lock" ] && continue
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$((6000 + n))") 2>/dev/null; then
      echo "$n"
      return 0
    fi
  done
  echo "no free display number" >&2
  exit 1
}

fail() {
  echo "$1" >&2
  exit 1
}

pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
}
trap cleanup EXIT

n="$(free_display)"
DISPLAY=":$n" display_answers && fail "display :$n, served by nobody, was taken"
(unset DISPLAY; display_answers) && fail "no display was taken"

# A server that takes connections on the display's loopback port and never
# answers (a stopped X server, a forward that leads nowhere).
socat -u "TCP-LISTEN:$((6000 + n)),bind=127.0.0.1,reuseaddr,fork" OPEN:/dev/null &
pids+=($!)
for _ in $(seq 50); do
  (exec 3<>"/dev/tcp/127.0.0.1/$((6000 + n))") 2>/dev/null && break
  sleep 0.1
done
start=$SECONDS
DISPLAY="127.0.0.1:$n" display_answers && fail "display 127.0.0.1:$n, silent, was taken"
[ $((SECONDS - start)) -le 20 ] || fail "the silent display was waited on for $((SECONDS - start)) s"
kill "${pids[0]}"
wait "${pids[0]}" 2>/dev/null || true

# A display that answers.
Xvfb ":$n" -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [ -e "/tmp/.X11-unix/X$n" ] && break
  sleep 0.1
done
DISPLAY=":$n" display_answers || fail "display :$n, served by Xvfb, was refused"
echo "scripts/run takes only a display that answers"
