#!/usr/bin/env bash
# Regenerates rzDisplay.ico: a camera lens, drawn at 256, 48, 32 and 16 pixels, each
# image 8 bits per pixel (the background gradient keeps even the smallest above the
# 16 colours at which ImageMagick would fall back to 4 bits). Needs ImageMagick.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
images=()
for s in 256 48 32 16; do
  r=$((s / 2))
  convert -size "${s}x${s}" radial-gradient:'#3a5a8c'-'#0c1424' \
    -fill '#d0d8e8' -draw "circle $r,$r $r,$((s / 8))" \
    -fill '#1e2a44' -draw "circle $r,$r $r,$((s / 4))" \
    -fill '#e04030' -draw "circle $r,$r $r,$((r * 5 / 8 + 1))" \
    -type Palette -colors 256 "BMP3:$tmp/lens$s.bmp"
  images+=("$tmp/lens$s.bmp")
done
convert "${images[@]}" "$here/rzDisplay.ico"
