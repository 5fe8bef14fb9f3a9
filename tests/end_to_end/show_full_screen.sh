#!/usr/bin/env bash
# The show full screen on a 1920 x 1080 screen whose mode it cannot change (a private Xvfb):
# the window takes the screen at its own size and the 16:9 picture fills its width, the
# letterbox band lit from the first column to the last, black above and below it; Escape
# then ends it with code 0. The render size is fixed small (VESMARIKA_RENDER) so the
# software rasteriser keeps up.
set -u
show=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; echo "--- log:"; cat -A "$work/log" | tail -20; exit 1; }

cat >"$work/run.sh" <<'INNER'
set -u
show=$1 work=$2
VESMARIKA_RENDER=320x180 "$show" 2>"$work/log" &
pid=$!
window=""
for _ in $(seq 1500); do
  window=$(xdotool search --pid "$pid" 2>/dev/null | head -1)
  [[ -n "$window" ]] && grep -q "^render size" "$work/log" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.4
done
[[ -n "$window" ]] || { kill "$pid" 2>/dev/null; echo "no window appeared" >"$work/why"; exit 1; }
# The first frames come after the start-up; wait until the screen is lit, then once more
# so that the frame is a whole one.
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
xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bash "$work/run.sh" "$show" "$work" ||
  fail "$(cat "$work/why" 2>/dev/null)"
[[ $(cat "$work/code") == 0 ]] || fail "exit code $(cat "$work/code") after Escape"
grep -q $'^render size 320 x 180 (fixed)\r$' "$work/log" || fail "no render size line"
convert "$work/screen.xwd" -depth 8 "rgb:$work/screen.rgb" || fail "cannot read the screenshot"
python3 - "$work/screen.rgb" <<'PY' || fail "the picture does not fill the screen's width"
import sys
pixels = open(sys.argv[1], "rb").read()
width, height = 1920, 1080
assert len(pixels) == width * height * 3, len(pixels)
def value(x, y):
    return sum(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3])
def lit(x, y):
    return value(x, y) > 12
# The band is 0.74 of the picture's 1080 rows: rows 140 to 939 from the top.
rows_lit = [y for y in range(height) if sum(lit(x, y) for x in range(0, width, 16)) > width // 64]
first, last = min(rows_lit), max(rows_lit)
print("lit rows %d to %d" % (first, last))
assert abs(first - 140) <= 8 and abs(last - 939) <= 8, (first, last)
middle = range(first + 20, last - 20, 37)
# The picture's edges reach the screen's (a dark scene is dark there, but the bars are
# exactly black).
assert all(value(0, y) > 0 for y in middle), "the first column is black"
assert all(value(width - 1, y) > 0 for y in middle), "the last column is black"
assert not any(value(x, y) for y in (0, 60, 1079) for x in range(0, width, 8)), "the bars are not black"
PY
echo "the show takes the 1920 x 1080 screen: its picture spans the full width, Escape ends it with 0"
