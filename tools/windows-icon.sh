#!/usr/bin/env bash
# Remakes platform/windows/vesmarika.ico, the Windows executable's icon: the coast at 30 s
# drawn by the capture program at 640 x 360, its middle 256 x 256 pixels (inside the
# letterbox band), at 256, 48, 32 and 16 pixels. Needs a display and ImageMagick.
# Usage: windows-icon.sh [CAPTURE_PROGRAM]  (default build/vesmarika-capture, built when missing)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
capture=${1:-$root/build/vesmarika-capture}
if [[ ! -x $capture ]]; then
  cmake --preset default -S "$root" >/dev/null
  cmake --build "$root/build" --target vesmarika-capture
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
SDL_AUDIODRIVER=dummy "$capture" --size 640x360 --time 30 --out "$work/frame.png" >/dev/null 2>&1
convert "$work/frame.png" -gravity center -crop 256x256+0+0 +repage "$work/square.png"
convert "$work/square.png" -define icon:auto-resize=256,48,32,16 "$root/platform/windows/vesmarika.ico"
echo "platform/windows/vesmarika.ico"
