#!/usr/bin/env bash
# Redraws the skin's drop-down arrow and check mark. Needs ImageMagick; the PNG is kept in the tree, so
# the build does not. The window icon, icon32.png, is rendered from the program icon by
# packaging/icons/draw_icons.sh.
set -euo pipefail
cd "$(dirname "$0")"

convert -size 9x5 xc:none -fill '#3a2a08' -stroke none -draw 'polygon 0,0 8,0 4,4' \
  -depth 8 -strip -define png:color-type=6 arrow_down.png
convert -size 9x9 xc:none -fill none -stroke '#3a2a08' -strokewidth 2 -draw 'polyline 1,4 3,7 8,1' \
  -depth 8 -strip -define png:color-type=6 check.png
