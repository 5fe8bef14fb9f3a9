#!/usr/bin/env bash
# The show's frames at 30 s (the coast) and 202 s (the planes over the alley) drawn under
# Wine against the same frames drawn on Linux (same llvmpipe underneath): within the
# thumbnail tolerance of the picture tests, and lit.
# Usage: picture_under_wine.sh vesmarika_frame_picture.exe LINUX/vesmarika_frame_picture
set -u
windows=$1
linux=$2
source "$(dirname "$0")/wine_env.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
[[ -x $linux ]] || fail "no Linux frame picture program at $linux: build it first (cmake --build build-ci)"
cd "$work" || fail "no work folder"
times=(30 202)

"$linux" render linux "${times[@]}" 2>linux.err || fail "the Linux pictures failed: $(tail -3 linux.err)"
"$wine" "$windows" render wine "${times[@]}" 2>wine.err || fail "the pictures failed under Wine: $(tail -3 wine.err)"
for t in "${times[@]}"; do
  "$linux" compare "linux_$t.ppm" "wine_$t.ppm" || fail "the frame at $t s differs beyond the tolerance"
done
echo "the frames at ${times[*]} s under Wine equal the Linux ones within the thumbnail tolerance"
