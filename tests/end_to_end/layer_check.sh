#!/usr/bin/env bash
# The layer check passes on the sources, and fails on a copy of them with an include
# against the order added: the sync layer reaching up to the host, and a tool leaning on a
# test's header (written as the tests write their own includes, from tests/).
set -u
check=$1
root=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

bash "$check" "$root" || fail "the sources break the layer order"

(cd "$root" && find platform runtime resources gpu sync music view passes post scenes host programs tools tests \
  \( -name '*.cpp' -o -name '*.h' \) -not -path "tests/fuzz/corpus/*" -exec cp --parents -t "$work" {} +)
bash "$check" "$work" >/dev/null || fail "the copy of the sources already fails"

expect_caught() {  # FILE INCLUDE REPORT: FILE gains INCLUDE, and the check reports exactly REPORT
  local file=$1 include=$2 report=$3 out
  cp "$work/$file" "$work/$file.kept"
  printf '#include "%s"\n' "$include" >>"$work/$file"
  out=$(bash "$check" "$work") && fail "an upward include was not caught: $file includes $include"
  grep -qxF "$report" <<<"$out" || fail "unexpected report: $out"
  mv "$work/$file.kept" "$work/$file"
}
expect_caught sync/sync.cpp host/host.h \
  'sync/sync.cpp (layer 3: sync music) includes host/host.h (layer 8: host)'
expect_caught tools/timing/timing_costs.h window_rgb.h \
  'tools/timing/timing_costs.h (layer 10: tools) includes tests/window_rgb.h (layer 11: tests)'
echo "ok"
