# Sourced by the tests that run the show on a private X screen and read the screen back
# (show_full_screen.sh, show_follows_window.sh), outside the screen with a work folder of
# its own (`work`, removed at exit) and `fail`, and inside it (run.sh) for the helpers.

# The work folder and `fail`, for the test's own side.
start_screen_test() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
}
fail() { echo "FAIL: $*"; echo "--- log:"; cat -A "$work/log" | tail -20; exit 1; }

# Sets `window` to the show's window (PID) once it is up and its first "render size" line
# is in LOG; on failure writes why into $work/why and exits.
wait_for_show_window() {
  local pid=$1 log=$2
  window=""
  for _ in $(seq 1500); do
    window=$(xdotool search --pid "$pid" 2>/dev/null | head -1)
    [[ -n "$window" ]] && grep -q "^render size" "$log" && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.4
  done
  kill "$pid" 2>/dev/null
  echo "no window appeared" >"$work/why"
  exit 1
}

# Once the screen is lit (the show opens black and fades in), and a moment more so that the
# frame is a whole one: the screen into $work/screen.xwd, then Escape to the show, whose
# exit code lands in $work/code.
screenshot_then_escape() {
  local pid=$1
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
  if kill -0 "$pid" 2>/dev/null; then
    kill -9 "$pid"
    echo "no exit on Escape" >"$work/why"
    exit 1
  fi
  wait "$pid"
  echo $? >"$work/code"
}

# Holds $work/screen.xwd (WIDTH x HEIGHT) to a letterbox band lit from row FIRST to row LAST
# (within 8 rows) and from the first column to the last, the bars above and below exactly
# black (a dark scene is dark at the picture's edges, but never black).
check_band() {
  local width=$1 height=$2 first=$3 last=$4
  convert "$work/screen.xwd" -depth 8 "rgb:$work/screen.rgb" || { echo "cannot read the screenshot"; return 1; }
  python3 - "$work/screen.rgb" "$width" "$height" "$first" "$last" <<'PY'
import sys
pixels = open(sys.argv[1], "rb").read()
width, height, want_first, want_last = (int(a) for a in sys.argv[2:6])
assert len(pixels) == width * height * 3, len(pixels)
def value(x, y):
    return sum(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3])
rows_lit = [y for y in range(height) if sum(value(x, y) > 12 for x in range(0, width, 16)) > width // 64]
first, last = min(rows_lit), max(rows_lit)
print("lit rows %d to %d" % (first, last))
assert abs(first - want_first) <= 8 and abs(last - want_last) <= 8, (first, last)
middle = range(first + 20, last - 20, 37)
assert all(value(0, y) > 0 for y in middle), "the first column is black"
assert all(value(width - 1, y) > 0 for y in middle), "the last column is black"
assert not any(value(x, y) for y in (0, 60, height - 1) for x in range(0, width, 8)), "the bars are not black"
PY
}
