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

capture="$root/build/vesmarika-capture"
if [[ ! -x "$capture" ]]; then
  cmake --preset default -S "$root" >/dev/null
  cmake --build "$root/build" --target vesmarika-capture
fi
mkdir -p "$out"
frames=$(mktemp -d)
trap 'rm -rf "$frames"' EXIT

args=(--size 480x270 --out "$frames")
for t in "${stills[@]}"; do args+=(--time "$t"); done
run=()
[[ -n "${DISPLAY:-}" ]] || run=(xvfb-run -a -s "-screen 0 1280x720x24")
if ! SDL_AUDIODRIVER=dummy "${run[@]}" "$capture" "${args[@]}" >"$frames/capture.log" 2>&1; then
  cat "$frames/capture.log" >&2
  exit 1
fi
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
