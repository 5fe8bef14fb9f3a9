#!/usr/bin/env bash
# The table generator's include lines as the build runs it: a part is spliced in place of
# its #include line (nested parts too) and the entry stays one CR LF text under its own
# name; a missing part or a circle of parts gives exit 1 with a message naming them.
set -u
generator=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/parts"

printf 'x\n#include "parts/b.glsl"\ny\n' >"$dir/a.glsl"
printf '  #include "c.glsl"\nb\n' >"$dir/parts/b.glsl"
printf 'c' >"$dir/parts/c.glsl"
"$generator" "$dir/table.cpp" "$dir/a.glsl" || { echo "FAIL: includes rejected"; exit 1; }
# "x\r\nc\r\nb\r\ny\r\n": 12 bytes, the part without a final line end given one.
grep -q '120,13,10,99,13,10,98,13,10,121,13,10,};' "$dir/table.cpp" || { echo "FAIL: bytes: $(cat "$dir/table.cpp")"; exit 1; }
grep -q '{"a.glsl", kFile0, 12},' "$dir/table.cpp" || { echo "FAIL: entry: $(cat "$dir/table.cpp")"; exit 1; }
grep -q 'embeddedFileCount = 1;' "$dir/table.cpp" || { echo "FAIL: the parts became entries"; exit 1; }

printf '#include "parts/missing.glsl"\n' >"$dir/d.glsl"
if "$generator" "$dir/table2.cpp" "$dir/d.glsl" 2>"$dir/err"; then echo "FAIL: missing part accepted"; exit 1; fi
grep -q "d.glsl includes .*parts/missing.glsl, which cannot be read" "$dir/err" || { echo "FAIL: message was: $(cat "$dir/err")"; exit 1; }

printf '#include "e.glsl"\n' >"$dir/e.glsl"
if "$generator" "$dir/table3.cpp" "$dir/e.glsl" 2>"$dir/err"; then echo "FAIL: circle accepted"; exit 1; fi
grep -q "includes nest too deep" "$dir/err" || { echo "FAIL: message was: $(cat "$dir/err")"; exit 1; }
echo "embed table: 3 passed, 0 failed"
