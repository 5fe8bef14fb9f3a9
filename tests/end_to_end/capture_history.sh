#!/usr/bin/env bash
# vesmarika-capture renders the show's own history: a range from A renders exactly the
# frames a run from 0 renders, byte for byte, on a range of the bomber's swinging wires
# (from 122 s) and one of the ship's flock (flying from 223.25 s); and a list of times
# that goes back, repeats and leaves the frame grid gives the same frames as the run
# from 0. Tiny frames at one frame a second keep it short.
set -u
capture=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

run() {  # arguments...
  "$capture" --size 32x18 --fps 1 "$@" >/dev/null 2>"$work/log" || { cat "$work/log"; fail "capture $* failed"; }
}
frame() { printf '%s/frame_%05d.png' "$1" "$2"; }

run --from 0 --to 242 --out "$work/whole"
for from in 140 240; do
  run --from "$from" --to $((from + 2)) --out "$work/from$from"
  for i in 0 1; do
    cmp -s "$(frame "$work/from$from" $i)" "$(frame "$work/whole" $((from + i)))" \
      || fail "frame $((from + i)) s of --from $from differs from the run from 0"
  done
done
# The wires and the flock move in these ranges, so the equalities above say something.
cmp -s "$(frame "$work/whole" 140)" "$(frame "$work/whole" 141)" && fail "the bomber's frames at 140 and 141 s are equal"
cmp -s "$(frame "$work/whole" 240)" "$(frame "$work/whole" 241)" && fail "the flock's frames at 240 and 241 s are equal"

# Back to an earlier time, off the grid, back onto it, the same time off the grid again.
run --time 241 --time 140 --time 240.5 --time 241 --time 240.5 --out "$work/list"
cmp -s "$(frame "$work/list" 0)" "$(frame "$work/whole" 241)" || fail "--time 241 differs from the run from 0"
cmp -s "$(frame "$work/list" 1)" "$(frame "$work/whole" 140)" || fail "--time 140 after 241 differs from the run from 0"
cmp -s "$(frame "$work/list" 3)" "$(frame "$work/whole" 241)" || fail "--time 241 after 240.5 differs from the run from 0"
cmp -s "$(frame "$work/list" 2)" "$(frame "$work/list" 4)" || fail "two captures of 240.5 s in one run differ"
cmp -s "$(frame "$work/list" 2)" "$(frame "$work/list" 3)" && fail "the frames at 240.5 and 241 s are equal"
echo "capture history: ranges and lists of times give the frames of the run from 0"
