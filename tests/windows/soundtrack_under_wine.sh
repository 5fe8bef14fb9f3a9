#!/usr/bin/env bash
# The soundtrack rendered under Wine against the Linux one: the song render equal sample
# for sample (the same fingerprint and frame count), the stretched soundtrack of the same
# length and within 2e-4 of full scale at every sample (-74 dB; measured: 8.6e-5 at most,
# 6e-6 RMS against a soundtrack of 0.085 RMS): the renders being equal, the difference
# is the stretch's, whose single-precision transforms sit on each system's maths library.
# Usage: soundtrack_under_wine.sh vesmarika-soundtrack.exe LINUX/vesmarika-soundtrack
set -u
windows=$1
linux=$2
source "$(dirname "$0")/wine_env.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
[[ -x $linux ]] || fail "no Linux soundtrack program at $linux: build it first (cmake --build build-ci)"
cd "$work" || fail "no work folder"

"$linux" linux.wav >linux.txt || fail "the Linux soundtrack failed"
"$wine" "$windows" windows.wav >windows.txt 2>windows.err || fail "the soundtrack failed under Wine: $(cat windows.err)"
render() { grep -o '^song render: [0-9]* frames ([0-9.]* s of music, fingerprint [0-9A-F]*)' "$1"; }
[[ -n $(render linux.txt) ]] || fail "no song render line: $(cat linux.txt)"
[[ $(render linux.txt) == "$(render windows.txt)" ]] ||
  fail "the song renders differ: '$(render linux.txt)' on Linux, '$(render windows.txt)' under Wine"
[[ $(stat -c %s linux.wav) -eq $(stat -c %s windows.wav) ]] || fail "the soundtracks differ in length"
difference=$(sox -m -v 1 linux.wav -v -1 windows.wav -n stat 2>&1 | awk '/^Maximum amplitude/ {print $3}')
[[ -n $difference ]] || fail "sox could not compare the soundtracks"
awk -v d="$difference" 'BEGIN { exit !(d <= 2e-4) }' ||
  fail "the soundtracks differ by up to $difference of full scale"
echo "soundtrack under Wine: $(render windows.txt) as on Linux; the stretch differs by at most $difference"
