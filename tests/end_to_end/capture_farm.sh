#!/usr/bin/env bash
# tools/capture-farm.sh: a range cut into two segments rendered by two local jobs and
# joined gives, frame for frame, the frames of one run of the capture; bad arguments end
# with exit code 2.
set -u
capture=$1
farm=$(dirname "$0")/../../tools/capture-farm.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
mkdir "$work/bin"
ln -s "$capture" "$work/bin/vesmarika-capture"  # the farm runs the one on PATH

for bad in "--from 1 --to 2 --size 32x18" "--jobs 0 --from 1 --to 2 --size 32x18 --out $work/x" \
           "--from 2 --to 2 --size 32x18 --out $work/x" "--frobnicate 1 --from 1 --to 2 --size 32x18 --out $work/x"; do
  PATH="$work/bin:$PATH" bash "$farm" $bad >/dev/null 2>&1
  [[ $? -eq 2 ]] || fail "exit code $? (wanted 2) for: $bad"
done

PATH="$work/bin:$PATH" bash "$farm" --jobs 2 --segments 2 --fps 10 --from 140 --to 141 --size 32x18 --out "$work/farm" \
  >"$work/log" 2>&1 || { cat "$work/log"; fail "the farm failed"; }
grep -q '^segments 2 of 2, 10 of 10 frames, ' "$work/log" || { cat "$work/log"; fail "no progress line for the end"; }
"$capture" --size 32x18 --fps 10 --from 140 --to 141 --out "$work/single" >/dev/null 2>&1 || fail "the single run failed"
[[ $(ls "$work/farm") == $(ls "$work/single") ]] || fail "the farm's frames are not the single run's: $(ls "$work/farm")"
for frame in "$work"/single/frame_*.png; do
  cmp -s "$frame" "$work/farm/${frame##*/}" || fail "${frame##*/} of the farm differs from the single run"
done
cmp -s "$work/farm/frame_00000.png" "$work/farm/frame_00005.png" && fail "the first frames of the two segments are equal"
echo "capture farm: two segments joined are the single run"
