#!/usr/bin/env bash
# Remakes the pictures the README shows: five stills of the show at 480x270 and a contact
# sheet of the whole show (every 6 s, 128x72 a frame), all under docs/pictures/. Keep them
# small: together they stay under 1 MB.
#
#   tools/readme-pictures.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/docs/pictures"
stills=(30 75 114 165 202)   # coast, ship, volcano, mothership, bomber run

mkdir -p "$out"
frames=$(mktemp -d)
trap 'rm -rf "$frames"' EXIT

source "$root/tools/capture-frames.sh"
capture_frames "$frames" 480x270 "${stills[@]}"
for i in "${!stills[@]}"; do
  mv "$(printf '%s/frame_%05d.png' "$frames" "$i")" "$(printf '%s/still_%03ds.png' "$out" "${stills[$i]}")"
done

bash "$root/tools/contact-sheet.sh" --from 3 --to 321 --step 6 --size 128x72 --columns 9 "$out/contact-sheet.png"
total=$(du -cb "$out"/*.png | tail -1 | cut -f1)
echo "docs/pictures: $total bytes"
if (( total >= 1000000 )); then
  echo "$0: the pictures take 1 MB or more; make them smaller before committing" >&2
  exit 1
fi
