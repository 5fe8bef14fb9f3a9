#!/bin/bash
# vesmarika-soundtrack end to end: --help prints the usage and writes nothing, other
# options and a wrong argument count end with exit 2, a path that cannot be written with
# exit 1 and a message naming it, and a good run writes the whole soundtrack as a float WAV.
set -u
soundtrack=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cd "$work" || fail "no work folder"

for flag in --help -h; do
  out=$("$soundtrack" $flag 2>&1)
  [[ $? -eq 0 ]] || fail "$flag should exit 0"
  grep -q '^usage: .* OUT.wav' <<<"$out" || fail "$flag does not print the usage"
done
for args in "--wav" "" "a.wav b.wav"; do
  # shellcheck disable=SC2086  # the cases are word lists on purpose
  out=$("$soundtrack" $args 2>&1 >/dev/null)
  code=$?
  [[ $code -eq 2 ]] || fail "arguments '$args' should end with exit code 2, got $code"
  grep -q '^usage: ' <<<"$out" || fail "no usage line for arguments '$args'"
done
[[ -z $(ls -A) ]] || fail "an option or a usage error wrote a file: $(ls -A)"

mkdir folder.wav
out=$("$soundtrack" folder.wav 2>&1 >/dev/null)
[[ $? -eq 1 ]] || fail "an unwritable path should end with exit code 1"
grep -q 'folder.wav' <<<"$out" || fail "no message naming the unwritable path"

"$soundtrack" ./-sound.wav >/dev/null || fail "a good run failed"
[[ $(head -c 4 ./-sound.wav) == RIFF && $(head -c 12 ./-sound.wav | tail -c 4) == WAVE ]] || fail "not a WAV"
[[ $(od -An -tu2 -j20 -N2 ./-sound.wav | tr -d ' ') == 3 ]] || fail "the WAV is not IEEE float"
(( $(stat -c %s ./-sound.wav) > 44100 * 8 * 300 )) || fail "the WAV is shorter than the soundtrack"
echo "soundtrack end to end: ok"
