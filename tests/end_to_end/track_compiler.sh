#!/usr/bin/env bash
# The track compiler as the build runs it: a good text gives a track file of 4 + 9 * keys
# bytes and exit 0; a malformed one gives exit 1, a message naming file and line, and no
# output file.
set -u
compiler=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

printf '# two keys\n0 0 linear\n2599 324 step\n' >"$dir/good.txt"
"$compiler" "$dir/good.track" "$dir/good.txt" || { echo "FAIL: good text rejected"; exit 1; }
size=$(stat -c %s "$dir/good.track")
[[ $size == 22 ]] || { echo "FAIL: good.track is $size bytes, not 22"; exit 1; }

printf '0 1 step\n10 2 step\n5 3 step\n' >"$dir/bad.txt"
if "$compiler" "$dir/bad.track" "$dir/bad.txt" 2>"$dir/err"; then
  echo "FAIL: rows out of order accepted"; exit 1
fi
grep -q "bad.txt:3: row 5 is out of order" "$dir/err" || { echo "FAIL: message was: $(cat "$dir/err")"; exit 1; }
[[ ! -e $dir/bad.track ]] || { echo "FAIL: bad.track was written"; exit 1; }
echo "track compiler: 2 passed, 0 failed"
