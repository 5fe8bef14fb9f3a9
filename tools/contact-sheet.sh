#!/usr/bin/env bash
# Renders a grid of frames of the show with each frame's show time written under it, so the
# whole piece (or a stretch of it) can be judged at a glance as one film.
#
#   tools/contact-sheet.sh [--from A] [--to B] [--step S] [--size WxH] [--columns N] OUT.png
#
# Frames are taken at A, A+S, ... up to and including B (defaults: 0 to 332 s every 4 s,
# 192x108 each, 12 columns). It uses build/vesmarika-capture (built when missing) and
# ImageMagick's montage; no display is needed (the capture draws off screen without one).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
from=0 to=332 step=4 size=192x108 columns=12 out=""
usage() { echo "usage: $0 [--from A] [--to B] [--step S] [--size WxH] [--columns N] OUT.png" >&2; exit 2; }
while [[ $# -gt 0 ]]; do
  case "$1" in
    --from) from=${2:?}; shift 2 ;;
    --to) to=${2:?}; shift 2 ;;
    --step) step=${2:?}; shift 2 ;;
    --size) size=${2:?}; shift 2 ;;
    --columns) columns=${2:?}; shift 2 ;;
    -h|--help) usage ;;
    -*) usage ;;
    *) [[ -z "$out" ]] || usage; out=$1; shift ;;
  esac
done
[[ -n "$out" ]] || usage
command -v montage >/dev/null || { echo "$0: needs ImageMagick's montage (apt-get install imagemagick)" >&2; exit 1; }

times=($(awk -v a="$from" -v b="$to" -v s="$step" 'BEGIN { if (s <= 0) exit 1; for (t = a; t <= b + 1e-9; t += s) printf "%g\n", t }')) \
  || { echo "$0: --step must be above 0" >&2; exit 2; }
[[ ${#times[@]} -gt 0 ]] || { echo "$0: no frame between $from and $to" >&2; exit 2; }

frames=$(mktemp -d)
trap 'rm -rf "$frames"' EXIT
source "$root/tools/capture-frames.sh"
capture_frames "$frames" "$size" "${times[@]}"

labelled=()
for i in "${!times[@]}"; do
  labelled+=(-label "${times[$i]} s" "$(printf '%s/frame_%05d.png' "$frames" "$i")")
done
# ImageMagick's default label font is a Ghostscript one that a machine without Ghostscript's
# fonts lacks: name the file of a font the package list installs.
font=$(fc-match -f '%{file}' 'DejaVu Sans')
montage "${labelled[@]}" -tile "${columns}x" -geometry +2+2 -background black -fill white -font "$font" -pointsize 11 "$out"
echo "$out: ${#times[@]} frames from $from s to $to s"
