#!/usr/bin/env bash
# display_loss.sh TORVIK [ROUNDS]: starts Torvik on a private Xvfb, kills the server under
# the running program and expects the program to end with status 1, never by a signal.
# The lock-key monitor polls the same server on a connection of its own, so every round
# races the monitor's loss of the server against the window's.
# Exits 77 (skipped) when Xvfb or xdotool is not installed.
set -euo pipefail

torvik=$1
rounds=${2:-20}
for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is not installed: skipped"
    exit 77
  fi
done

tmp=$(mktemp -d)
xvfb_pid= torvik_pid=
cleanup() {
  for pid in $torvik_pid $xvfb_pid; do
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "round $round: $*" >&2
  [ -f "$tmp/torvik.log" ] && sed 's/^/  torvik: /' "$tmp/torvik.log" >&2
  exit 1
}

# The program's settings and the dialogs' history stay in the test's own folders.
mkdir -p "$tmp/config" "$tmp/data" "$tmp/runtime"
chmod 700 "$tmp/runtime"
export XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data XDG_RUNTIME_DIR=$tmp/runtime
export QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8

for round in $(seq "$rounds"); do
  rm -f "$tmp/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
  xvfb_pid=$!
  number=
  for _ in $(seq 300); do
    if read -r number 2>/dev/null <"$tmp/display"; then break; fi
    sleep 0.05
  done
  [ -n "$number" ] || fail "Xvfb did not start"

  DISPLAY=:$number "$torvik" >"$tmp/torvik.log" 2>&1 &
  torvik_pid=$!
  shown=
  for _ in $(seq 200); do
    if DISPLAY=:$number xdotool search --name "Интегратор V7" >/dev/null 2>&1; then
      shown=yes
      break
    fi
    sleep 0.05
  done
  [ -n "$shown" ] || fail "no window"
  # Somewhere in the monitor's 50 ms cycle.
  sleep "0.0$((RANDOM % 10))"
  kill -KILL "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=
  status=0
  wait "$torvik_pid" || status=$?
  torvik_pid=
  [ "$status" -eq 1 ] || fail "Torvik ended with status $status, not 1"
done
echo "$rounds rounds: Torvik ended with status 1 each time the server went away"
