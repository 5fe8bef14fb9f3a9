#!/usr/bin/env bash
# The show in a window that is resized while it plays (a private Xvfb of 1280 x 720, no
# window manager): it opens at 640 x 360 in the middle of the screen, is moved to the
# corner and made 1280 x 720, and its picture follows: the letterbox band spans the whole
# new width, black above and below it, and the render size, a quarter of the picture's, is
# made again at once for the new picture. Escape then ends it with code 0.
set -u
show=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; echo "--- log:"; cat -A "$work/log" | tail -20; exit 1; }

cat >"$work/run.sh" <<'INNER'
set -u
show=$1 work=$2
VESMARIKA_WINDOW=windowed VESMARIKA_SIZE=640x360 VESMARIKA_RENDER=0.25 "$show" 2>"$work/log" &
pid=$!
window=""
for _ in $(seq 1500); do
  window=$(xdotool search --pid "$pid" 2>/dev/null | head -1)
  [[ -n "$window" ]] && grep -q "^render size" "$work/log" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.4
done
[[ -n "$window" ]] || { kill "$pid" 2>/dev/null; echo "no window appeared" >"$work/why"; exit 1; }
xdotool windowmove "$window" 0 0 windowsize "$window" 1280 720
for _ in $(seq 300); do
  grep -q "^render size 320 x 180 (window resized)" "$work/log" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
# The show opens black and fades in: wait until the screen is lit, then once more so that
# the frame is a whole one.
for _ in $(seq 300); do
  xwd -root -silent >"$work/screen.xwd"
  mean=$(convert "$work/screen.xwd" -format "%[fx:mean]" info: 2>/dev/null || echo 0)
  awk -v m="$mean" 'BEGIN { exit !(m > 0.03) }' && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 1
done
sleep 2
xwd -root -silent >"$work/screen.xwd"
xdotool key --window "$window" Escape
for _ in $(seq 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { kill -9 "$pid"; echo "no exit on Escape" >"$work/why"; exit 1; }
wait "$pid"
echo $? >"$work/code"
INNER
xvfb-run -a -s "-screen 0 1280x720x24 -nolisten tcp" bash "$work/run.sh" "$show" "$work" ||
  fail "$(cat "$work/why" 2>/dev/null)"
[[ $(cat "$work/code") == 0 ]] || fail "exit code $(cat "$work/code") after Escape"
grep -q $'^render size 160 x 90 (fixed)\r$' "$work/log" || fail "no first render size line"
grep -q $'^render size 320 x 180 (window resized)\r$' "$work/log" || fail "the render size did not follow the window"
convert "$work/screen.xwd" -depth 8 "rgb:$work/screen.rgb" || fail "cannot read the screenshot"
python3 - "$work/screen.rgb" <<'PY' || fail "the picture does not fill the resized window"
import sys
pixels = open(sys.argv[1], "rb").read()
width, height = 1280, 720
assert len(pixels) == width * height * 3, len(pixels)
def value(x, y):
    return sum(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3])
# The band is 0.74 of the window's 720 rows: rows 95 to 626 from the top.
rows_lit = [y for y in range(height) if sum(value(x, y) > 12 for x in range(0, width, 16)) > width // 64]
first, last = min(rows_lit), max(rows_lit)
print("lit rows %d to %d" % (first, last))
assert abs(first - 95) <= 8 and abs(last - 626) <= 8, (first, last)
middle = range(first + 20, last - 20, 37)
assert all(value(0, y) > 0 for y in middle), "the first column is black"
assert all(value(width - 1, y) > 0 for y in middle), "the last column is black"
assert not any(value(x, y) for y in (0, 60, 719) for x in range(0, width, 8)), "the bars are not black"
PY
echo "the show follows its window: resized to 1280 x 720, its picture fills the new width, Escape ends it with 0"
