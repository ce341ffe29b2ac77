#!/usr/bin/env bash
# Renders the hicolor PNGs of the program icon from torvik.svg, and the window icon
# (app/icons/icon32.png) from the same drawing. Needs rsvg-convert (librsvg2-bin); the
# PNGs are kept in the tree, so the build does not.
set -euo pipefail
cd "$(dirname "$0")"
for size in 32 64 128 256; do
  rsvg-convert --width "$size" --height "$size" torvik.svg --output "torvik-$size.png"
done
cp torvik-32.png ../../app/icons/icon32.png
