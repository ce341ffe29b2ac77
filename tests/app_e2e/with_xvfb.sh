#!/usr/bin/env bash
# Runs a command under a private Xvfb server, with private configuration and data folders:
# with_xvfb.sh COMMAND [ARGUMENTS...]
# The server takes the first free display number. The X tests still run one at a time
# (CTest resource lock x_server): a server that is shutting down can remove the socket
# of one that has just taken its number.
# Exits 77 (skipped) when Xvfb is not installed.
set -euo pipefail

if ! command -v Xvfb >/dev/null; then
  echo "Xvfb is not installed: skipped"
  exit 77
fi

tmp=$(mktemp -d)
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!

# The server writes its display number, with a line end, once it accepts clients.
number=
for _ in $(seq 300); do
  if read -r number <"$tmp/display" 2>/dev/null; then break; fi
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then break; fi
  sleep 0.1
done
if [ -z "$number" ]; then
  echo "Xvfb did not start:" >&2
  cat "$tmp/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$number"
# What the programs keep (the file dialogs' history in QtProject.conf, among others) goes
# to folders of this run, never into the user's own configuration.
mkdir -p "$tmp/config" "$tmp/data"
export XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data

status=0
"$@" || status=$?
exit "$status"
