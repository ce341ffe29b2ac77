#!/usr/bin/env bash
# Redraws icon32.png, the program icon (a golden tile with the integral sign over a
# damped wave), and the skin's arrow. Needs ImageMagick; the PNGs are kept in the tree, so
# the build does not.
set -euo pipefail
cd "$(dirname "$0")"
wave=""
for x in $(seq 3 28); do
  y=$(awk -v x="$x" 'BEGIN { t = (x - 3) / 25; printf "%d", 20 - 8 * exp(-2 * t) * cos(12 * t) }')
  wave+="$x,$y "
done
convert -size 32x32 xc:none \
  -fill '#d2b77d' -stroke '#6b4f1d' -strokewidth 1 -draw 'roundrectangle 0,0 31,31 5,5' \
  -fill none -stroke '#b00000' -strokewidth 2 -draw "polyline $wave" \
  -stroke '#3a2a08' -strokewidth 2 -draw 'bezier 20,4 16,2 16,8 16,16' \
  -draw 'bezier 16,16 16,24 16,30 12,28' \
  -depth 8 -strip -define png:color-type=6 icon32.png

# The skin's drop-down arrow.
convert -size 9x5 xc:none -fill '#3a2a08' -stroke none -draw 'polygon 0,0 8,0 4,4' \
  -depth 8 -strip -define png:color-type=6 arrow_down.png
