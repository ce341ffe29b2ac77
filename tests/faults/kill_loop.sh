#!/usr/bin/env bash
# kill -9 during the writes of torvik-batch and TorvikDos, many times over: every output
# must afterwards be either its old bytes or its new bytes, whole. Not part of CTest (it
# takes minutes); run it by hand:
#
#   tests/faults/kill_loop.sh [BUILD_DIR] [KILLS]
#
# Three loops: torvik-batch in a writable folder (the atomic path), TorvikDos in a writable
# folder, and torvik-batch in a folder that takes no temporary file (the in-place path, run
# as "nobody"; root only). Each prints its kills, how many landed while the program ran,
# the outputs found cut and the temporary files left behind. A loop whose program does not
# run to its new outputs when left alone reports no figure: it says why, and the script
# ends with status 1.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
kills=${2:-500}
batch=$build/batch/torvik-batch
dos=$build/dos/TorvikDos
work=$(mktemp -d)
chmod 755 "$work"
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
export LC_ALL=C

printf 'DEQ V7.S DEF\r\n[section 1]\r\n0\r\n1\r\n[section 2]\r\n-1\r\n0\r\n[section 3]\r\n1\r\n0\r\n[end]\r\n' \
  >"$work/osc.edf"

# The milliseconds a command takes, the longest of three runs.
duration_ms() {
  local longest=1 start end k
  for k in 1 2 3; do
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    (((end - start) / 1000000 > longest)) && longest=$(((end - start) / 1000000))
  done
  echo "$longest"
}

refused=0

# loop NAME FOLDER "OUTPUTS" COMMAND...: OUTPUTS are names in FOLDER, each with NAME.old and
# NAME.new beside it in $work/ref.
loop() {
  local name=$1 folder=$2 outputs=$3
  shift 3
  local span landed=0 cut=0 leftovers=0 k out delay pid status=0
  # A program that cannot start leaves every old output whole, which would read as success.
  for out in $outputs; do cp "$work/ref/$out.old" "$folder/$out"; done
  "$@" >"$work/trial.log" 2>&1 || status=$?
  for out in $outputs; do
    if [ "$status" = 0 ] && ! cmp -s "$folder/$out" "$work/ref/$out.new"; then status=new; fi
  done
  if [ "$status" != 0 ]; then
    echo "$name: no figure, the program does not run here (status $status): $(head -c 300 "$work/trial.log")"
    refused=1
    return
  fi
  span=$(duration_ms "$@")
  for ((k = 0; k < kills; k++)); do
    for out in $outputs; do cp "$work/ref/$out.old" "$folder/$out"; done
    "$@" >/dev/null 2>&1 &
    pid=$!
    delay=$((RANDOM % span))
    sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
    if kill -9 "$pid" 2>/dev/null; then landed=$((landed + 1)); fi
    wait "$pid" 2>/dev/null || true
    for out in $outputs; do
      if ! cmp -s "$folder/$out" "$work/ref/$out.old" && ! cmp -s "$folder/$out" "$work/ref/$out.new"; then
        cut=$((cut + 1))
      fi
    done
    for leftover in "$folder"/.*.??????; do
      [ -e "$leftover" ] || continue
      leftovers=$((leftovers + 1))
      rm -f "$leftover"
    done
  done
  echo "$name: $kills kills in a span of ${span} ms, $landed while running, $cut cut outputs, $leftovers temporary files left"
}

mkdir -p "$work/ref" "$work/batch"
cp "$work/osc.edf" "$work/batch/"
(cd "$work/batch" && "$batch" osc.edf --steps 500 --csv out.csv --bmp out.bmp >/dev/null)
mv "$work/batch/out.csv" "$work/ref/out.csv.old"
mv "$work/batch/out.bmp" "$work/ref/out.bmp.old"
(cd "$work/batch" && "$batch" osc.edf --csv out.csv --bmp out.bmp >/dev/null)
mv "$work/batch/out.csv" "$work/ref/out.csv.new"
mv "$work/batch/out.bmp" "$work/ref/out.bmp.new"
loop "torvik-batch, writable folder" "$work/batch" "out.csv out.bmp" \
  "$batch" "$work/batch/osc.edf" --csv "$work/batch/out.csv" --bmp "$work/batch/out.bmp"

mkdir -p "$work/dos"
printf 'device=image\nfile=curve.bmp\n' >"$work/dos/display.drv"
printf '0.001\n1\n0\n0\n0\n0\n%s\n\n' "$work/dos" >"$work/answers.old"
printf '0.001\n1\n0\n0\n-2\n0\n%s\n\n' "$work/dos" >"$work/answers.new"
"$dos" <"$work/answers.old" >/dev/null && mv "$work/dos/curve.bmp" "$work/ref/curve.bmp.old"
"$dos" <"$work/answers.new" >/dev/null && mv "$work/dos/curve.bmp" "$work/ref/curve.bmp.new"
loop "TorvikDos, writable folder" "$work/dos" "curve.bmp" sh -c 'exec "$0" <"$1"' "$dos" "$work/answers.new"

if [ "$(id -u)" -eq 0 ]; then
  # "nobody" must reach the program: a build in a folder closed to others cannot be run.
  mkdir -p "$work/bin"
  cp "$batch" "$work/bin/"
  chmod 755 "$work/bin" "$work/bin/torvik-batch"
  mkdir -p "$work/locked"
  cp "$work/osc.edf" "$work/locked/"
  cp "$work/ref/out.csv.old" "$work/locked/out.csv"
  cp "$work/ref/out.bmp.old" "$work/locked/out.bmp"
  chmod 666 "$work/locked/out.csv" "$work/locked/out.bmp"
  chmod 555 "$work/locked"
  loop "torvik-batch, in place (folder takes no temporary file)" "$work/locked" "out.csv out.bmp" \
    setpriv --reuid=65534 --regid=65534 --clear-groups \
    "$work/bin/torvik-batch" "$work/locked/osc.edf" --csv "$work/locked/out.csv" --bmp "$work/locked/out.bmp"
else
  echo "torvik-batch, in place: skipped (needs root to run as another user)"
fi
exit "$refused"
