#!/usr/bin/env bash
# The layer check passes on the sources, and fails on a copy of them with one include
# against the order added (the sync layer reaching up to the frame loop).
set -u
check=$1
root=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

bash "$check" "$root" || fail "the sources break the layer order"

for dir in platform runtime resources gpu sync music view passes post scenes app; do
  mkdir -p "$work/$dir"
  find "$root/$dir" -maxdepth 1 \( -name '*.cpp' -o -name '*.h' \) -exec cp {} "$work/$dir/" \;
done
bash "$check" "$work" >/dev/null || fail "the copy of the sources already fails"
printf '#include "app/show_main.h"\n' >>"$work/sync/sync.cpp"
out=$(bash "$check" "$work") && fail "an upward include was not caught"
grep -q '^sync/sync.cpp (layer 3: sync music) includes app/show_main.h (layer 8: app)' <<<"$out" || fail "unexpected report: $out"
echo "ok"
